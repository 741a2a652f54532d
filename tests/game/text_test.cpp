/*
 * Checks what text output and the text cursor put on the screen, pixel by pixel. Text is drawn at
 * cursor without moving it; moves step the cursor by one 12-pixel cell. Two positions matter
 * throughout: cursor, where things are drawn, and previousCursor, where an old underline is
 * erased. Several tests paint the frame in colour 5 first, so that pixels the code leaves alone
 * can be told from those it sets to 0 or 14.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/screen.h"
#include "screen_rig.h"

namespace game {
namespace {

using fixtures::GlyphAt;
using fixtures::ScreenRig;

TEST(WriteText, DrawsGlyphsTwelvePixelsApartInCopyModeAndKeepsTheCursor) {
  ScreenRig rig;
  rig.Paint(5);
  rig.screen.SetCursor(rig.screen.ScorePos);
  rig.screen.WriteText("AB");
  // A glyph's number is its character code less 32, so 'A' (65) is 33. Two cells of 12 pixels end
  // before x = 324.
  EXPECT_EQ(GlyphAt(rig.frame(), 300, 50), 33);
  EXPECT_EQ(GlyphAt(rig.frame(), 312, 50), 34);
  // The black bits of a glyph replace what was there; nothing is drawn past the text.
  EXPECT_EQ(rig.At(300, 50), 15);
  EXPECT_EQ(rig.At(301, 50), 0);
  EXPECT_EQ(rig.At(324, 50), 5);
  EXPECT_EQ(rig.At(299, 50), 5);
  EXPECT_EQ(rig.At(300, 61), 5);
  EXPECT_EQ(rig.screen.cursor, rig.screen.ScorePos);
  EXPECT_EQ(rig.screen.previousCursor, rig.screen.HomePos);
}

TEST(WriteText, ASecondTextCoversTheFirstAsFarAsItReaches) {
  ScreenRig rig;
  rig.screen.SetCursor(rig.screen.MenuPos[2]);
  rig.screen.WriteText("AB");
  rig.screen.WriteText("C");
  // The cursor did not advance, so "C" lands on "A" at 354 and the "B" at 366 stays.
  EXPECT_EQ(GlyphAt(rig.frame(), 354, 175), 35);
  EXPECT_EQ(GlyphAt(rig.frame(), 366, 175), 34);
}

TEST(WriteText, AnEmptyTextDrawsNothing) {
  ScreenRig rig;
  const auto version = rig.frame().version;
  rig.screen.WriteText("");
  EXPECT_EQ(rig.frame().version, version);
}

TEST(WriteText, EveryCodeOfTheFontHasItsGlyphAndOthersAreBlank) {
  struct Case {
    int code, glyph;
  };
  const Case cases[] = {
      {32, 0}, {65, 33}, {126, 94}, {127, 95}, {128, 96},  // the font's range
      {0, 0},  {31, 0},  {129, 0},  {200, 0},  {255, 0},   // outside it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ScreenRig rig;
    rig.screen.SetCursor(rig.screen.HomePos);
    // Built from a list of characters, the string keeps code 0 as a character instead of ending
    // there. The '!' on both sides shows that a blank code still takes up a full cell.
    rig.screen.WriteText(std::string{'!', static_cast<char>(c.code), '!'});
    EXPECT_EQ(GlyphAt(rig.frame(), 0, 0), 1);
    EXPECT_EQ(GlyphAt(rig.frame(), 12, 0), c.glyph);
    EXPECT_EQ(GlyphAt(rig.frame(), 24, 0), 1);
  }
}

TEST(WriteText, ALongLineIsClippedAtTheRightEdge) {
  ScreenRig rig;
  rig.screen.SetCursor(rig.screen.ScorePos);
  rig.screen.WriteText(std::string(255, 'z'));
  // The 28th character starts at 300 + 27 * 12 = 624 and is the last that fits whole; the next
  // starts at 636 and shows 4 of its 12 columns.
  EXPECT_EQ(GlyphAt(rig.frame(), 624, 50), 'z' - 32);
  EXPECT_EQ(rig.At(639, 51), fixtures::kGlyphBody);
}

struct Move {
  const char* name;
  void (Screen::*op)();
  int dx, dy;
};

const Move kMoves[] = {
    {"CursorLeft", &Screen::CursorLeft, -12, 0},
    {"CursorRight", &Screen::CursorRight, 12, 0},
    {"LineDown", &Screen::LineDown, 0, 12},
    {"LineUp", &Screen::LineUp, 0, -12},
};

TEST(CursorMoves, AHiddenCursorOnlyMoves) {
  for (const Move& m : kMoves) {
    SCOPED_TRACE(m.name);
    ScreenRig rig;
    rig.screen.SetCursor(rig.screen.ScorePos);
    const auto version = rig.frame().version;
    (rig.screen.*m.op)();
    EXPECT_EQ(rig.screen.cursor, (Position{static_cast<std::int16_t>(300 + m.dx),
                                           static_cast<std::int16_t>(50 + m.dy)}));
    // A move made while hidden leaves the position it came from in previousCursor.
    EXPECT_EQ(rig.screen.previousCursor, rig.screen.ScorePos);
    EXPECT_EQ(rig.frame().version, version);
  }
}

// The underline of the cursor cell at (x, y) has colour `colour`, and the pixels just beyond
// its ends are untouched (colour 5).
void ExpectUnderline(ScreenRig& rig, int x, int y, int colour) {
  // Eleven pixels on one row: for the cell at (300, 50) that is x 301 to 311 at y = 62.
  for (int px = x + 1; px <= x + 11; ++px) {
    EXPECT_EQ(rig.At(px, y + 12), colour) << px << ", " << y + 12;
  }
  EXPECT_EQ(rig.At(x, y + 12), 5) << x << ", " << y + 12;
  EXPECT_EQ(rig.At(x + 12, y + 12), 5) << x + 12 << ", " << y + 12;
  EXPECT_EQ(rig.At(x + 6, y + 11), 5);
  EXPECT_EQ(rig.At(x + 6, y + 13), 5);
}

TEST(CursorMoves, AShownUnderlineFollowsTheCursor) {
  for (const Move& m : kMoves) {
    SCOPED_TRACE(m.name);
    ScreenRig rig;
    rig.screen.SetCursor(rig.screen.ScorePos);
    rig.screen.ShowCursor();
    // Painting over the first underline means that any 0 or 14 found afterwards comes from the
    // move itself.
    rig.Paint(5);
    (rig.screen.*m.op)();
    const Position to{static_cast<std::int16_t>(300 + m.dx), static_cast<std::int16_t>(50 + m.dy)};
    EXPECT_EQ(rig.screen.cursor, to);
    // Once the underline is redrawn, previousCursor catches up with it, so the next erase finds
    // the right place.
    EXPECT_EQ(rig.screen.previousCursor, to);
    if (m.dy == 0) {
      // Side by side, the two lines share no pixel.
      ExpectUnderline(rig, 300, 50, 0);
      for (int px = to.x + 1; px <= to.x + 11; ++px) {
        EXPECT_EQ(rig.At(px, 62), 14) << px;
      }
    } else {
      ExpectUnderline(rig, 300, 50, 0);
      ExpectUnderline(rig, to.x, to.y, 14);
    }
  }
}

TEST(ShowCursor, ErasesWhereTheUnderlineWasLastDrawnThenDrawsItAtTheCursor) {
  ScreenRig rig;
  rig.Paint(5);
  // The previous cursor is still the home position the screen started with.
  rig.screen.SetCursor(rig.screen.ScorePos);
  rig.screen.ShowCursor();
  EXPECT_TRUE(rig.screen.cursorShown);
  ExpectUnderline(rig, 0, 0, 0);
  ExpectUnderline(rig, 300, 50, 14);
  EXPECT_EQ(rig.screen.previousCursor, rig.screen.ScorePos);

  rig.screen.CursorRight();
  ExpectUnderline(rig, 300, 50, 0);
  for (int px = 313; px <= 323; ++px) {
    EXPECT_EQ(rig.At(px, 62), 14) << px;
  }
  EXPECT_EQ(rig.At(324, 62), 5);

  rig.screen.HideCursor();
  EXPECT_FALSE(rig.screen.cursorShown);
  for (int px = 313; px <= 323; ++px) {
    EXPECT_EQ(rig.At(px, 62), 0) << px;
  }
  EXPECT_EQ(rig.screen.cursor, (Position{312, 50}));
  EXPECT_EQ(rig.screen.previousCursor, (Position{312, 50}));

  // Hidden again, a move leaves the screen alone.
  const auto version = rig.frame().version;
  rig.screen.LineDown();
  EXPECT_EQ(rig.frame().version, version);
}

TEST(HideCursor, ErasesAtTheCursorAndKeepsThePreviousCursor) {
  ScreenRig rig;
  rig.Paint(5);
  rig.screen.SetCursor(rig.screen.CreditPos);
  rig.screen.HideCursor();
  ExpectUnderline(rig, 300, 10, 0);
  EXPECT_EQ(rig.screen.previousCursor, rig.screen.HomePos);
  // The middle of the home cell's underline is untouched: hiding erases at cursor, not at
  // previousCursor.
  EXPECT_EQ(rig.At(6, 12), 5);
}

}  // namespace
}  // namespace game
