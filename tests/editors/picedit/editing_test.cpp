// Putting pixels, the keys that reach the editor's actions, and saving.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picedit_rig.h"
#include "platform/scan_codes.h"

namespace picedit::rig {
namespace {

namespace scan = platform::scan;

// The picture is checked on the screen after each group of keys as well as in the saved file, so a
// pixel that reaches only one of grid, preview and file is noticed.
TEST(PiceditEditing, SpacePutsTheColourInUseIntoTheGridThePreviewAndTheSave) {
  Picedit p;
  Colours colours = AllColours();
  p.WriteFile(StoneFile(colours));
  // The colour in use starts at 0 and wraps downwards, so four minuses go through 15, 14 and 13 to
  // 12.
  p.keys.Then(Join({Keys("----"), {kSpaceKey}}));                                // 12 at (1, 1)
  // Eight more minuses take 12 to 4. Cell (2, 2) holds (2 + 5 * 2) % 16 = 12 beforehand, so
  // putting 4 there does change it.
  p.keys.Then(Join({{kRightKey, kDownKey}, Repeat(8, Key('-')), {kSpaceKey}}));  // 4 at (2, 2)
  p.keys.Then(Join({Keys("s"), {kEscKey}}));
  ASSERT_EQ(p.Run(), 0) << p.text.err.str();

  colours.at(1, 1) = 12;
  EXPECT_TRUE(ShowsPicture(p.keys.screens().at(1), colours, 1, 1));
  colours.at(2, 2) = 4;
  EXPECT_TRUE(ShowsPicture(p.keys.screens().at(2), colours, 2, 2));
  EXPECT_EQ(p.File(), StoneFile(colours));
}

TEST(PiceditEditing, KeysReachTheActionsByTheirCodeWhateverKeyGivesIt) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;  // Esc follows
    int x, y, colour;             // the one pixel the saved file has changed
  };
  // The picture starts black and the colour in use at 0, so a colour has to be raised to 1 before
  // Space leaves a trace.
  const std::vector<Case> cases = {
      {"s saves", Join({Keys("+"), {kSpaceKey}, Keys("s")}), 1, 1, 1},
      {"S in capitals saves", Join({Keys("+"), {kSpaceKey}, Keys("S")}), 1, 1, 1},
      {"Delete (second code 83, folded to s) saves",
       Join({Keys("+"), {kSpaceKey, Ext(scan::kDel)}}), 1, 1, 1},
      {"F3 (second code 61, =) raises the colour", Join({{Ext(scan::kF3), kSpaceKey}, Keys("s")}),
       1, 1, 1},
      {"Shift+Tab (second code 15) moves down",
       Join({Keys("+"), {Ext(scan::kShiftTab), kSpaceKey}, Keys("s")}), 1, 2, 1},
      {"other keys are dropped",
       Join({Keys("+xq\r\b"), {Ext(scan::kF1), Ext(scan::kHome), kSpaceKey}, Keys("s")}), 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picedit p;
    p.WriteFile(StoneFile(Colours{}));
    p.keys.Then(Join({c.keys, {kEscKey}}));
    // Status 0 with no keys left: saved, so no question on leaving.
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    Colours saved;
    saved.at(c.x, c.y) = static_cast<std::uint8_t>(c.colour);
    // The whole file is compared, so a second changed pixel fails as surely as a missing one.
    EXPECT_EQ(p.File(), StoneFile(saved));
  }
}

}  // namespace
}  // namespace picedit::rig
