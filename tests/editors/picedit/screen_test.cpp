// What the editor shows: its screen after start-up, the colour in use and the cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picedit_rig.h"
#include "platform/scan_codes.h"

namespace picedit::rig {
namespace {

namespace scan = platform::scan;

// Esc is the script's only key, so screen 0 is what the editor shows while it waits for its first
// key. ShowsPicture checks the picture with the cursor at (1, 1); the comparison with a screen
// built by hand then covers every pixel, so anything drawn where nothing belongs fails too.
TEST(PiceditScreen, StartsWithThePictureMagnifiedAndAtRealSizeTheHelpAndTheSwatch) {
  Picedit p;
  const Colours colours = AllColours();
  p.WriteFile(StoneFile(colours));
  p.keys.Then({kEscKey});
  ASSERT_EQ(p.Run(), 0) << p.text.err.str();
  const Framebuffer& start = p.keys.screens().at(0);

  EXPECT_TRUE(ShowsPicture(start, colours, 1, 1));

  // The whole screen, drawn with the platform's own operations where the layout puts things.
  CleanScreen expected;
  platform::Graphics& g = expected.g;
  g.SetColor(15);
  g.OutTextXY(300, 8, "Color in use:");
  const char* const help[] = {"S          : save picture", "Esc        : end program",
                              "Space      : put new pixel", "Cursorkeys : move the cursor",
                              "+ and -    : change the color in use"};
  for (int i = 0; i < 5; ++i) {
    g.OutTextXY(0, 300 + 10 * i, help[i]);
  }
  // Colour 15 is still set from the heading and gives the outline. Nothing fills the inside, so it
  // stays as the clean screen has it.
  g.Rectangle(300, 18, 308, 26);  // the swatch of colour 0: black with a white outline
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) {
      g.SetFillStyle(colours(x, y));
      // A cell is 8 by 8 pixels and starts at 8 times its column and row: (1, 1) covers 8 to 15
      // both ways, (19, 19) covers 152 to 159. The real-size copy has one pixel for each cell,
      // with (1, 1) at (300, 150).
      g.Bar(8 * x, 8 * y, 8 * x + 7, 8 * y + 7);
      g.PutPixel(299 + x, 149 + y, colours(x, y));
    }
  }
  // The cursor must come after the cells, or the bar of (1, 1) would paint over it. Its outline
  // from 9 to 14 lies one pixel inside the cell's 8 to 15.
  g.SetColor(CursorColourOn(colours(1, 1)));
  g.Rectangle(9, 9, 14, 14);
  EXPECT_TRUE(SameScreen(start, g.Frame()));
}

// The swatch square (300, 18)..(308, 26) in `colour`, outlined in white for colour 0 only.
::testing::AssertionResult ShowsSwatch(const Framebuffer& f, int colour) {
  for (int y = 18; y <= 26; ++y) {
    for (int x = 300; x <= 308; ++x) {
      const bool edge = x == 300 || x == 308 || y == 18 || y == 26;
      // `&&` binds tighter than `?:`, so 15 is expected only on the edge of a colour 0 swatch; for
      // colour 4, edge and inside are both 4.
      const int expected = edge && colour == 0 ? 15 : colour;
      if (f.At(x, y) != expected) {
        return ::testing::AssertionFailure() << "the swatch has " << int{f.At(x, y)} << " at (" << x
                                             << ", " << y << "), not " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The colour the keys leave in use: shown in the swatch and put by Space into the picture.
void ExpectColourInUse(const std::vector<KeyStroke>& keys, int colour) {
  Picedit p;
  p.WriteFile(StoneFile(AllColours()));
  p.keys.Then(keys);
  p.keys.Then(Join({{kSpaceKey}, Keys("s"), {kEscKey}}));
  ASSERT_EQ(p.Run(), 0) << p.text.err.str();
  // A screen is recorded for each step added with Then, as the editor comes to wait for it. Screen
  // 0 is the start, and screen 1 is what `keys` left, before Space changes the picture.
  EXPECT_TRUE(ShowsSwatch(p.keys.screens().at(1), colour));
  Colours saved = AllColours();
  // The cursor has not left (1, 1), so Space puts its pixel there. Comparing the whole file also
  // shows that no other cell changed.
  saved.at(1, 1) = static_cast<std::uint8_t>(colour);
  EXPECT_EQ(p.File(), StoneFile(saved));
}

TEST(PiceditScreen, TheColourInUseStepsRoundSixteenColours) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;
    int colour;
  };
  // The colour starts at 0 and wraps at both ends: one - gives 15, a second gives 14. An extended
  // key works by its second code, so F3, with 61 for =, steps from 0 to 1.
  const std::vector<Case> cases = {
      {"- from 0", Keys("-"), 15},
      {"+ from 15", Keys("-+"), 0},
      {"= from 15", Keys("-="), 0},
      {"= from 0", Keys("="), 1},
      {"- twice", Keys("--"), 14},
      {"+ sixteen times", Repeat(16, Key('+')), 0},
      {"+ then -", Keys("+-"), 0},
      {"F3, whose second code is =", {Ext(scan::kF3)}, 1},
      {"Alt+X, whose second code is -", {Ext(scan::kAltX)}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectColourInUse(c.keys, c.colour);
  }
  for (int colour = 1; colour < 16; ++colour) {
    SCOPED_TRACE("+ " + std::to_string(colour) + " times");
    ExpectColourInUse(Repeat(colour, Key('+')), colour);
  }
}

TEST(PiceditScreen, TheCursorIsBlackOnLightColoursAndWhiteOnDarkAndLeavesNoTrace) {
  // The top row holds colours 0 to 15; the cursor walks along it.
  Colours colours = AllColours();
  for (int x = 1; x <= 16; ++x) {
    colours.at(x, 1) = static_cast<std::uint8_t>(x - 1);
  }
  Picedit p;
  p.WriteFile(StoneFile(colours));
  // Each move is a step of its own so that it gets its own screen: fifteen moves and Esc give
  // sixteen screens, and screen x - 1 has the cursor on column x, which holds colour x - 1.
  for (int step = 0; step < 15; ++step) {
    p.keys.Then({kRightKey});
  }
  p.keys.Then({kEscKey});
  ASSERT_EQ(p.Run(), 0) << p.text.err.str();
  for (int x = 1; x <= 16; ++x) {
    SCOPED_TRACE("on colour " + std::to_string(x - 1));
    EXPECT_TRUE(ShowsPicture(p.keys.screens().at(static_cast<std::size_t>(x - 1)), colours, x, 1));
  }
}

TEST(PiceditScreen, CursorKeysMoveTheCursorUpToTheEdgesWithoutWrapping) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;
    int x, y;
  };
  // The cursor starts at (1, 1). Surplus moves are dropped, not stored up: 20 to the right and 20
  // down end at (19, 19), so one step back each way gives (18, 18).
  const std::vector<Case> cases = {
      {"down", {kDownKey}, 1, 2},
      {"right", {kRightKey}, 2, 1},
      {"down and up", {kDownKey, kUpKey}, 1, 1},
      {"right and left", {kRightKey, kLeftKey}, 1, 1},
      {"Shift+Tab, whose second code is Down's", {Ext(scan::kShiftTab)}, 1, 2},
      {"up at the top", {kUpKey}, 1, 1},
      {"left at the left", {kLeftKey}, 1, 1},
      {"far down", Repeat(25, kDownKey), 1, 19},
      {"far right", Repeat(25, kRightKey), 19, 1},
      {"to the far corner and one back",
       Join({Repeat(20, kRightKey), Repeat(20, kDownKey), {kLeftKey, kUpKey}}), 18, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picedit p;
    p.WriteFile(StoneFile(AllColours()));
    p.keys.Then(c.keys);
    p.keys.Then({kEscKey});
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_TRUE(ShowsPicture(p.keys.screens().at(1), AllColours(), c.x, c.y));
  }
}

TEST(PiceditScreen, AMoveAgainstAnEdgeDrawsNothing) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> toTheEdge;
    KeyStroke key;
  };
  const std::vector<Case> cases = {
      {"up at row 1", {}, kUpKey},
      {"left at column 1", {}, kLeftKey},
      {"down at row 19", Repeat(18, kDownKey), kDownKey},
      {"right at column 19", Repeat(18, kRightKey), kRightKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picedit p;
    p.WriteFile(StoneFile(AllColours()));
    if (!c.toTheEdge.empty()) {
      p.keys.Then(c.toTheEdge);
    }
    p.keys.Then({c.key});
    p.keys.Then({c.key});
    p.keys.Then({kEscKey});
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    const auto& screens = p.keys.screens();
    ASSERT_EQ(screens.size(), c.toTheEdge.empty() ? 3u : 4u);
    // The last three screens are the one at the edge and those after the first and second press.
    // They are counted from the end because the walk to the edge, when there is one, adds a screen
    // in front.
    const Framebuffer& before = screens[screens.size() - 3];
    for (std::size_t i = screens.size() - 2; i < screens.size(); ++i) {
      EXPECT_TRUE(SameScreen(screens[i], before));
      // Not a pixel was set, not even to the colour it had.
      EXPECT_EQ(screens[i].version, before.version);
    }
  }
}

}  // namespace
}  // namespace picedit::rig
