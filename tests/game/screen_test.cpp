/*
 * Checks a screen's start, its clearing, its return to text mode and a failed start of graphics.
 * The rig supplies a ready screen on a test display, and the tests compare its position fields and
 * read the drawn frame back. The last test builds the screen by hand inside a platform run,
 * because there the stop and its message are what count.
 */
#include "game/screen.h"

#include <gtest/gtest.h>

#include "screen_rig.h"
#include "support/test_platform.h"

namespace game {
namespace {

using fixtures::ScreenRig;

TEST(Screen, StartsGraphicsAndSetsTheLayout) {
  ScreenRig rig;
  testing_support::TestPlatform& t = rig.t;
  Screen& s = rig.screen;
  EXPECT_EQ(t.display.opened, 1);
  EXPECT_TRUE(t.platform.graphics.InGraphicsMode());
  EXPECT_EQ(s.largestX, 639);
  EXPECT_EQ(s.largestY, 479);
  EXPECT_EQ(s.BottomPos, (Position{0, 467}));
  EXPECT_EQ(s.CreditPos, (Position{300, 10}));
  EXPECT_EQ(s.ScorePos, (Position{300, 50}));
  EXPECT_EQ(s.HomePos, (Position{0, 0}));
  EXPECT_EQ(s.FieldOrigin, (Position{0, -20}));
  EXPECT_EQ(s.cursor, s.HomePos);
  EXPECT_EQ(s.previousCursor, s.HomePos);
  EXPECT_FALSE(s.cursorShown);
  // Each frame's width holds its item's text at 12 pixels a character.
  const int textLengths[kMenuItems] = {13, 27, 16, 23, 17, 17, 9};
  // Rows are 35 pixels apart, so item 6 stands at 105 + 35 * 6 = 315. The first width, 158, leaves
  // 2 pixels over the 12 * 13 = 156 its text needs.
  for (int i = 0; i < kMenuItems; ++i) {
    EXPECT_GE(s.MenuWidth[i], 12 * textLengths[i]) << i;
    EXPECT_EQ(s.MenuPos[i].y, 105 + 35 * i) << i;
  }
  EXPECT_EQ(s.MenuWidth[0], 158);
  EXPECT_EQ(s.MenuWidth[1], 328);
  EXPECT_EQ(s.MenuPos[6], (Position{396, 315}));
}

TEST(Screen, ClearKeepsTheCursorAndSetCursorDrawsNothing) {
  ScreenRig rig;
  testing_support::TestPlatform& t = rig.t;
  Screen& s = rig.screen;
  t.platform.graphics.SetFillStyle(12);
  t.platform.graphics.Bar(0, 0, 639, 479);
  s.SetCursor(s.MenuPos[3]);
  // The version changes when something is drawn, so an equal number after SetCursor means no
  // drawing took place.
  const auto version = t.platform.graphics.Frame().version;
  s.SetCursor(s.ScorePos);
  EXPECT_EQ(t.platform.graphics.Frame().version, version);
  s.Clear();
  EXPECT_EQ(s.cursor, s.ScorePos);
  const auto& pixels = t.platform.graphics.Frame().pixels;
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 640 * 480);
}

TEST(Screen, LeaveGraphicsReturnsToTextMode) {
  ScreenRig rig;
  testing_support::TestPlatform& t = rig.t;
  Screen& s = rig.screen;
  s.LeaveGraphics();
  EXPECT_EQ(t.display.closed, 1);
  EXPECT_FALSE(t.platform.graphics.InGraphicsMode());
}

TEST(Screen, AFailedStartShowsAtTheFirstDrawing) {
  testing_support::TestPlatform t;
  // The failure has to be set before the screen is made. Construction and SetCursor still work and
  // print nothing; the stop comes at Clear, so drew stays false.
  t.display.fails = true;
  bool drew = false;
  const pictures::GamePictures pics;
  const game::rules::GameSettings settings = fixtures::ModeSettings(game::rules::PlayMode::kNormal);
  const game::rules::Playfield field(settings, t.platform.random);
  const int status = t.Run([&] {
    Screen s(t.platform.graphics, t.platform.random, pics, settings, field);
    EXPECT_EQ(s.BottomPos, (Position{0, 467}));
    s.SetCursor(s.CreditPos);
    EXPECT_EQ(t.text.out.str(), "");
    s.Clear();
    drew = true;
  });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(drew);
  const std::string out = t.text.out.str();
  EXPECT_FALSE(out.empty());
  // The first newline being the last character proves a single finished line.
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
  EXPECT_EQ(t.text.err.str(), "");
}

}  // namespace
}  // namespace game
