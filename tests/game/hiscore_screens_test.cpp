/*
 * Checks the score line, the hiscore list and the name entry by drawing on a rigged screen and
 * reading the glyphs back as text. The screen is a grid: cells are 12 pixels wide, list row b lies
 * at y = 36 + 12 * b, and a name starts at x = 48, after the number, semicolon and blank. Reads
 * often take one cell more than the expected text, so that a closing '?' proves nothing was drawn
 * past it. The name entry waits for keys, so its tests queue the keys first and then call
 * EnterScore inside the rig's Run, which yields the exit code. Keys queued with Press are there
 * before the entry starts, those queued with TypeLater or PressLater come once it waits.
 */
#include "game/hiscore_screens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/keyboard.h"
#include "game/rules/game_settings.h"
#include "game/screen.h"
#include "game/screen_rig.h"
#include "halloffame/foreign_name.h"
#include "halloffame/hiscore.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "support/key_strokes.h"
#include "support/name_entry.h"

namespace game {
namespace {

using game::Position;
using game::fixtures::GlyphText;
using game::fixtures::ScreenRig;
using platform::KeyStroke;
using testing_support::Join;
using testing_support::kDelKey;
using testing_support::Keys;
using testing_support::kLeftKey;
using testing_support::kSpaceKey;
using testing_support::NamedEntry;
using testing_support::Repeat;

// The text in `cells` cells from (x, y); '?' where no glyph stands.
std::string TextAt(ScreenRig& rig, int x, int y, std::size_t cells) {
  return GlyphText(rig.frame(),
                   Position{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}, cells,
                   '?');
}

// The text of list row b, in `cells` cells.
std::string RowText(ScreenRig& rig, int b, std::size_t cells) {
  // Row 0 is at y 36 and row 15 at y 216, so the first line below the list is y 228.
  return TextAt(rig, 0, 36 + 12 * b, cells);
}

std::string TwoDigits(int b) {
  // Right-aligns the row number in two cells: 7 gives " 7", 12 gives "12".
  return (b < 10 ? " " : "") + std::to_string(b);
}

TEST(ShowScore, WritesTheScoreAndBlanksAsFarAsTheWidestScoreReaches) {
  // "Score: ", ten digits and a blank: the widest line covers any score written before.
  const std::size_t widest = 7 + 10 + 1;
  // The largest 32-bit score has ten digits, so its line is 17 characters and still gets one
  // blank; 0 gives 8 characters and ten blanks.
  for (const std::int32_t score : {0, 7, 1234567, 2147483647}) {
    SCOPED_TRACE(score);
    ScreenRig rig;
    rig.Paint(5);
    halloffame::HiscoreTable table;
    table.CurrentScore = score;
    ShowScore(rig.screen, table);
    std::string text = "Score: " + std::to_string(score);
    // Blanks that were drawn read back as ' ', untouched cells as '?', so the padding is told
    // apart from cells that were left alone.
    text += std::string(widest - text.size(), ' ');
    // Nothing before or after it is drawn.
    EXPECT_EQ(TextAt(rig, 288, 50, widest + 2), "?" + text + "?");
    // The cursor ends at the start of the text, one cell right of the x = 288 where the read above
    // begins.
    EXPECT_EQ(rig.screen.cursor, (Position{300, 50}));
  }
}

TEST(ShowList, AnEmptyTableShowsSixteenNumberedDashRows) {
  for (const game::rules::PlayMode mode :
       {game::rules::PlayMode::kSmall, game::rules::PlayMode::kNormal,
        game::rules::PlayMode::kLarge}) {
    SCOPED_TRACE(game::rules::ModeIndex(mode));
    ScreenRig rig(mode);
    rig.Paint(5);
    ShowList(rig.screen, halloffame::HiscoreTable{}, mode);
    const std::string title = "Tolvo AllTime Hiscore List for Play Mode " +
                              std::string(game::rules::ModeNames[game::rules::ModeIndex(mode)]) +
                              ":";
    EXPECT_EQ(TextAt(rig, 0, 0, title.size() + 1), title + "?");
    for (int b = 0; b < halloffame::kEntryCount; ++b) {
      // Two digits, "; " and "---" fill seven cells; the eighth must be empty.
      EXPECT_EQ(RowText(rig, b, 8), TwoDigits(b) + "; ---?") << "row " << b;
    }
    // The lines between hold nothing, and the screen was cleared.
    EXPECT_EQ(TextAt(rig, 0, 12, 3), "???");
    EXPECT_EQ(TextAt(rig, 0, 228, 3), "???");
    // The bottom right pixel lies far from any text, so only clearing the whole screen turns the
    // painted 5 into 0.
    EXPECT_EQ(rig.At(639, 479), 0);
    EXPECT_EQ(rig.screen.cursor, (Position{0, 264}));
  }
}

TEST(ShowList, RowsShowNameAndScoreUnpadded) {
  // A name from a file the program did not write: length 200, bytes outside the font.
  halloffame::HiscoreEntry foreign = NamedEntry("", 77);
  // The length is far beyond the 15 bytes a name can hold. Row 5 below must still show just those
  // 15 characters, followed by the score.
  foreign.nameLength = 200;
  const std::string& name15 = halloffame::fixtures::kForeignName;
  std::copy(name15.begin(), name15.end(), foreign.nameBytes.begin());

  halloffame::HiscoreTable table;
  table.entries[0] = NamedEntry("Ann", 100);
  // An empty name with a score is still an entry: its row shows "; 42", while the untouched row 13
  // shows dashes.
  table.entries[3] = NamedEntry("", 42);
  table.entries[5] = foreign;
  table.entries[7] = NamedEntry("x", -5);
  table.entries[12] = NamedEntry("Fifteen letters", 123456789);
  struct Case {
    int row;
    std::string text;
  };
  const Case cases[] = {
      {0, " 0; Ann; 100"},
      {3, " 3; ; 42"},
      {5, " 5; A   B \x80\x7F  Z xyz; 77"},
      {7, " 7; x; -5"},
      {12, "12; Fifteen letters; 123456789"},
      {13, "13; ---"},
  };
  ScreenRig rig;
  ShowList(rig.screen, table, game::rules::PlayMode::kNormal);
  for (const Case& c : cases) {
    EXPECT_EQ(RowText(rig, c.row, c.text.size() + 1), c.text + "?") << "row " << c.row;
  }
}

// Scores 160, 150, ..., 10 named "e0" to "e15".
halloffame::HiscoreTable FullTable() {
  // Sorted from best to worst with no free row, so that any new entry must push out "e15" with its
  // score of 10.
  halloffame::HiscoreTable table;
  for (int i = 0; i < halloffame::kEntryCount; ++i) {
    table.entries[static_cast<std::size_t>(i)] = NamedEntry('e' + std::to_string(i), 160 - 10 * i);
  }
  return table;
}

TEST(EnterScore, ShowsTheMessagesAndTakesTheNameIntoItsRow) {
  // Two entries share the score 50, which shows where a tie goes: ahead of the first equal entry,
  // at place 1, not between the two or after them.
  halloffame::HiscoreTable partOfList;
  partOfList.entries[0] = NamedEntry("e0", 100);
  partOfList.entries[1] = NamedEntry("e1", 50);
  partOfList.entries[2] = NamedEntry("e2", 50);
  partOfList.entries[3] = NamedEntry("e3", 10);
  struct Case {
    const char* what;
    halloffame::HiscoreTable table;
    std::int32_t score;
    int place;
  };
  const Case cases[] = {
      {"a tie in the middle", partOfList, 50, 1},
      {"a new best", FullTable(), 1000, 0},
      {"a tie with the last of a full table", FullTable(), 10, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenRig rig(game::rules::PlayMode::kLarge);
    game::Keyboard keyboard(rig.t.platform.keyboard);
    // EnterScore changes the table it is given; the copy keeps c.table as the state before, which
    // the checks below compare against.
    halloffame::HiscoreTable table = c.table;
    table.CurrentScore = c.score;
    // Typed once the entry waits. Esc does not end the entry; the case of the letters is kept.
    rig.t.keys.TypeLater("Ann");
    rig.t.keys.PressLater(KeyStroke::Char(game::kEsc));
    rig.t.keys.TypeLater("Lee");
    rig.t.keys.PressLater(KeyStroke::Char(game::kEnter));
    int p = -1;
    // A failure stops the test here, because the checks below use p as a row and as an index.
    ASSERT_EQ(rig.t.Run([&] {
      p = EnterScore(rig.screen, keyboard, table, game::rules::PlayMode::kLarge);
    }),
              0)
        << rig.t.text.err.str();
    EXPECT_EQ(p, c.place);
    EXPECT_EQ(rig.t.keys.left(), 0u);

    const std::string title = "Tolvo AllTime Hiscore List for Play Mode Large:";
    EXPECT_EQ(TextAt(rig, 0, 0, title.size()), title);
    // The place is counted from 0, like the row numbers, so a new best reads "at number 0!".
    const std::vector<std::pair<int, std::string>> messages = {
        {288, "Your final score is " + std::to_string(c.score) + "."},
        {312, "This means that you made it into the hiscore list"},
        {324, "at number " + std::to_string(c.place) + "!"},
        {348, "Please enter your name; 15 letters max."},
    };
    for (const auto& [y, text] : messages) {
      EXPECT_EQ(TextAt(rig, 0, y, text.size() + 1), text + "?") << "y " << y;
    }
    // The name stands in its row after the number, over 23 blanks.
    const int y = 36 + 12 * p;
    EXPECT_EQ(TextAt(rig, 0, y, 4), TwoDigits(p) + "; ");
    // Six letters and 17 blanks make the 23 cells of the entry field; the 24th cell must be empty.
    EXPECT_EQ(TextAt(rig, 48, y, 24), "AnnLee" + std::string(17, ' ') + "?");
    // The rows above are those of the entries before.
    for (int b = 0; b < p; ++b) {
      const halloffame::HiscoreEntry& e = c.table.entries[static_cast<std::size_t>(b)];
      const std::string row = TwoDigits(b) + "; " + e.Name() + "; " + std::to_string(e.Score);
      EXPECT_EQ(RowText(rig, b, row.size()), row) << "row " << b;
    }

    EXPECT_EQ(table.entries[static_cast<std::size_t>(p)], NamedEntry("AnnLee", c.score));
    // The entry that held the place moves down by one: with a tie at place 1, "e1" is now at 2. At
    // place 15 there is no row below, so the old last entry drops out and row 14 must be
    // unchanged.
    if (p < halloffame::kEntryCount - 1) {
      EXPECT_EQ(table.entries[static_cast<std::size_t>(p) + 1],
                c.table.entries[static_cast<std::size_t>(p)]);
    } else {
      EXPECT_EQ(table.entries[14], c.table.entries[14]);
    }
    EXPECT_EQ(table.CurrentScore, c.score);
    // Keeping the case and showing the cursor hold only during the entry; both must be off again
    // for the code that runs next.
    EXPECT_FALSE(keyboard.KeepCase);
    EXPECT_FALSE(rig.screen.cursorShown);
  }
}

TEST(EnterScore, TakesAtMostFifteenLetters) {
  ScreenRig rig;
  game::Keyboard keyboard(rig.t.platform.keyboard);
  halloffame::HiscoreTable table;
  table.CurrentScore = 3;
  // Seventeen letters are typed; 'p' and 'q' find no room and are dropped, and Enter still ends
  // the entry.
  rig.t.keys.TypeLater("Abcdefghijklmnopq");
  rig.t.keys.PressLater(KeyStroke::Char(game::kEnter));
  ASSERT_EQ(
      rig.t.Run([&] { EnterScore(rig.screen, keyboard, table, game::rules::PlayMode::kNormal); }),
      0);
  EXPECT_EQ(table.entries[0], NamedEntry("Abcdefghijklmno", 3));
  EXPECT_EQ(TextAt(rig, 48, 36, 16), "Abcdefghijklmno ");
}

TEST(EnterScore, DropsTheKeysTypedBeforeItStarts) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> typedAhead;
  };
  // Were these keys not dropped, the two spaces would stand before "Ann Bee", and the '\r' of the
  // second case would end the entry before the name was typed.
  const Case cases[] = {
      {"the drops of the last block", Repeat(2, kSpaceKey)},
      {"keys that would end or edit the entry",
       Join({Keys("x"), {kLeftKey, kDelKey}, Keys("\b\r")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenRig rig;
    game::Keyboard keyboard(rig.t.platform.keyboard);
    halloffame::HiscoreTable table;
    table.CurrentScore = 120;
    for (const KeyStroke key : c.typedAhead) {
      // Press makes the keys available before EnterScore runs, unlike the TypeLater below.
      rig.t.keys.Press(key);
    }
    rig.t.keys.TypeLater("Ann Bee\r");
    ASSERT_EQ(
        rig.t.Run([&] { EnterScore(rig.screen, keyboard, table, game::rules::PlayMode::kNormal); }),
        0)
        << rig.t.text.err.str();
    EXPECT_EQ(rig.t.keys.left(), 0u);
    EXPECT_EQ(table.entries[0], NamedEntry("Ann Bee", 120));
    EXPECT_EQ(TextAt(rig, 48, 36, 24), "Ann Bee" + std::string(16, ' ') + "?");
  }
}

// The keys `typed`, all at the first wait for a key, then a close of the window; with
// `atFirstLook` the close comes at the first look for a key instead.
class ClosingKeys : public platform::KeySource {
 public:
  ClosingKeys(std::string typed, bool atFirstLook)
      : typed_(std::move(typed)), atFirstLook_(atFirstLook) {}
  // Looking for a key without waiting adds nothing to the buffer, so the typed keys can't be
  // mistaken for keys typed ahead and dropped.
  void Poll(platform::KeyBuffer& /*buffer*/) override {
    if (atFirstLook_) {
      platform::HaltClosed();
    }
  }
  void Wait(platform::KeyBuffer& buffer) override {
    // Keys still in the buffer have to be read first; closing here would cut the name short.
    if (!buffer.Empty()) {
      return;
    }
    // With "Ann", the first wait delivers the three letters and the next wait on an empty buffer
    // lands here. With nothing typed, the first wait closes at once.
    if (typed_.empty()) {
      platform::HaltClosed();
    }
    for (const char c : typed_) {
      buffer.Push(KeyStroke::Char(static_cast<std::uint8_t>(c)));
    }
    // Without this, every later wait would deliver the letters again and the close would never
    // come.
    typed_.clear();
  }

 private:
  std::string typed_;
  bool atFirstLook_;
};

TEST(EnterScore, AWindowClosedDuringTheEntryEndsTheNameAsEnterWould) {
  struct Case {
    const char* what;
    std::string typed;
    bool atFirstLook;
    bool told;  // the caller asks to be told of the close
    halloffame::HiscoreEntry entry;
  };
  const Case cases[] = {
      {"after a name", "Ann", false, true, NamedEntry("Ann", 7)},
      {"as the entry drops the keys typed before it", "", true, true, NamedEntry("", 7)},
      {"before any key", "", false, true, NamedEntry("", 7)},
      // Untold, the close ends the program there: the place keeps its old entry.
      {"untold", "Ann", false, false, NamedEntry("old", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenRig rig;
    ClosingKeys keys(c.typed, c.atFirstLook);
    platform::KeyboardPort port(keys);
    game::Keyboard keyboard(port);
    halloffame::HiscoreTable table;
    // The score 7 beats this 5, so the new entry takes place 0 and "old" moves to place 1.
    table.entries[0] = NamedEntry("old", 5);
    table.CurrentScore = 7;
    bool closed = false;
    bool returned = false;
    // The exit code is 0 whether the close is reported to the caller or ends the program.
    EXPECT_EQ(rig.t.Run([&] {
      EnterScore(rig.screen, keyboard, table, game::rules::PlayMode::kNormal,
                 c.told ? &closed : nullptr);
      // Reached only if EnterScore comes back; when the close ends the program inside it, the flag
      // stays false.
      returned = true;
    }),
              0);
    EXPECT_EQ(returned, c.told);
    EXPECT_EQ(closed, c.told);
    EXPECT_EQ(table.entries[0], c.entry);
    // Holds in the untold case too: the entries are moved down before the name is typed, so "old"
    // then stands at both 0 and 1.
    EXPECT_EQ(table.entries[1], NamedEntry("old", 5));
    // In the untold case EnterScore is left midway, so nothing is asked of the keyboard, the
    // cursor or the field.
    if (c.told) {
      EXPECT_FALSE(keyboard.KeepCase);
      EXPECT_FALSE(rig.screen.cursorShown);
      EXPECT_EQ(TextAt(rig, 48, 36, 24), c.typed + std::string(23 - c.typed.size(), ' ') + "?");
    }
  }
}

TEST(EnterScore, RefusesAScoreThatDoesNotEnterTheTable) {
  ScreenRig rig;
  game::Keyboard keyboard(rig.t.platform.keyboard);
  halloffame::HiscoreTable table;
  for (halloffame::HiscoreEntry& entry : table.entries) {
    entry = NamedEntry("Ann", 10);
  }
  // One below the last entry is the highest score that is refused; a 10 would tie with the last
  // entry and get in.
  table.CurrentScore = 9;
  const halloffame::HiscoreTable before = table;
  EXPECT_THROW(EnterScore(rig.screen, keyboard, table, game::rules::PlayMode::kNormal),
               std::logic_error);
  // The refusal must come before any entry is moved, so the whole table is compared with the copy.
  EXPECT_EQ(table.entries, before.entries);
}

}  // namespace
}  // namespace game
