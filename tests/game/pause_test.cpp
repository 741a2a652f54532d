#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/keyboard.h"
#include "game/screen.h"
#include "platform/scan_codes.h"
#include "screen_rig.h"
#include "screen_shot.h"
#include "support/headless_platform.h"
#include "support/same_screen.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using fixtures::ScreenRig;
using testing_support::SameScreen;
using testing_support::ScriptedRandom;

constexpr int kStars = 76;

// The four numbers that start one star: angle in thousandths, speed above 4 in thousandths,
// and the two colour draws.
struct StarDraws {
  std::uint32_t angle, speed, doubled, added;
};

void PushStar(ScriptedRandom& random, StarDraws s) {
  random.Push({s.angle, s.speed, s.doubled, s.added});
}

// A screen with nothing but radius-1 circles of the given colours around the given centres.
struct Circle {
  int x, y, colour;
};
platform::Framebuffer CirclesOnly(const std::vector<Circle>& circles) {
  testing_support::TestPlatform t;
  t.platform.graphics.InitGraph();
  for (const Circle& c : circles) {
    t.platform.graphics.SetColor(c.colour);
    t.platform.graphics.Circle(c.x, c.y, 1);
  }
  return t.platform.graphics.Frame();
}

// Four stars pointing right, up, left and down, with one colour each; the other 72 copy the
// first. Angles of 1.571, 3.142 and 4.712 are a little off the axes, so truncation toward zero
// shows: a distance of 4 to the left lands 3 pixels from the centre.
void PushCompass(ScriptedRandom& random) {
  PushStar(random, {0, 0, 0, 0});        // right, speed 4, colour 11
  PushStar(random, {1571, 3999, 1, 0});  // up, speed 7.999, colour 13
  PushStar(random, {3142, 0, 0, 1});     // left, colour 12
  PushStar(random, {4712, 0, 1, 1});     // down, colour 14
  for (int i = 4; i < kStars; ++i) {
    PushStar(random, {0, 0, 0, 0});
  }
}

TEST(Pause, StarsSpiralOutFromTheCentreAndLeaveNothingBehind) {
  ScriptedRandom random;
  PushCompass(random);
  ScreenRig rig(game::rules::PlayMode::kNormal, &random);
  Keyboard keyboard(rig.t.platform.keyboard);
  rig.Paint(5);

  std::vector<platform::Framebuffer> passes;
  rig.t.display.onPace = [&] {
    passes.push_back(rig.frame());
    if (passes.size() == 3) {
      rig.t.keys.Press(platform::KeyStroke::Char('x'));
    }
  };
  EXPECT_EQ(rig.t.Run([&] { rig.screen.Pause(keyboard); }), 0);

  ASSERT_EQ(passes.size(), 3u);
  // Each star starts at its speed's distance, the angle unchanged, and then turns by its old
  // distance / 2400 while the distance grows by speed * (old distance / 800 + 1).
  const std::vector<std::vector<Circle>> expected = {
      {{323, 239, 11}, {319, 232, 13}, {316, 239, 12}, {319, 242, 14}},
      {{327, 239, 11}, {319, 223, 13}, {311, 239, 12}, {319, 247, 14}},
      {{331, 239, 11}, {319, 215, 13}, {307, 239, 12}, {319, 251, 14}},
  };
  for (std::size_t p = 0; p < passes.size(); ++p) {
    EXPECT_TRUE(SameScreen(passes[p], CirclesOnly(expected[p]))) << "pass " << p + 1;
  }
  // Exactly the starting draws, in the order angle, speed, doubled colour, added colour.
  ASSERT_EQ(random.bounds().size(), 4u * kStars);
  for (std::size_t i = 0; i < random.bounds().size(); i += 4) {
    EXPECT_EQ(random.bounds()[i], 6283u);
    EXPECT_EQ(random.bounds()[i + 1], 4000u);
    EXPECT_EQ(random.bounds()[i + 2], 2u);
    EXPECT_EQ(random.bounds()[i + 3], 2u);
  }
  // The screen is left clear.
  EXPECT_TRUE(SameScreen(rig.frame(), CirclesOnly({})));
}

TEST(Pause, AStarBeyondTheLargestXStartsAgainAtTheCentre) {
  // Speed 7.999 passes 639 on pass 60; speed 4 only on pass 118.
  ScriptedRandom random;
  PushStar(random, {0, 3999, 0, 0});
  for (int i = 1; i < kStars; ++i) {
    PushStar(random, {3142, 0, 0, 0});
  }
  PushStar(random, {1571, 0, 1, 1});  // the restart: up, colour 14
  ScreenRig rig(game::rules::PlayMode::kNormal, &random);
  Keyboard keyboard(rig.t.platform.keyboard);

  std::size_t drawsBefore60 = 0;
  platform::Framebuffer at60;
  rig.t.display.onPace = [&] {
    if (rig.t.display.paced == 59) {
      drawsBefore60 = random.bounds().size();
    }
    if (rig.t.display.paced == 60) {
      at60 = rig.frame();
    }
    if (rig.t.display.paced == 61) {
      rig.t.keys.Press(platform::KeyStroke::Char(' '));
    }
  };
  ASSERT_EQ(rig.t.Run([&] { rig.screen.Pause(keyboard); }), 0);

  EXPECT_EQ(drawsBefore60, 4u * kStars);
  EXPECT_EQ(random.bounds().size(), 4u * kStars + 4);
  EXPECT_EQ(random.left(), 0u);
  // Drawn at distance 0 in its new colour; the slow stars are still on their way left.
  EXPECT_EQ(at60.At(320, 239), 14);
  EXPECT_EQ(at60.At(319, 240), 14);
  EXPECT_EQ(at60.At(319, 239), 0);
}

TEST(Pause, TheFirstKeyEndsItAndLaterOnesStayWaiting) {
  ScriptedRandom random;
  PushCompass(random);
  ScreenRig rig(game::rules::PlayMode::kNormal, &random);
  Keyboard keyboard(rig.t.platform.keyboard);
  // Both keys arrive during the second pass; the test for a key comes after it.
  rig.t.display.onPace = [&] {
    if (rig.t.display.paced == 1) {
      rig.t.keys.Press(platform::KeyStroke::Extended(platform::scan::kF1));
      rig.t.keys.Press(platform::KeyStroke::Char('P'));
    }
  };
  KeyCode next = 0;
  ASSERT_EQ(rig.t.Run([&] {
    rig.screen.Pause(keyboard);
    EXPECT_TRUE(keyboard.KeyWaiting());
    next = keyboard.ReadKeyCode();
  }),
            0);
  // The key waiting after the first pass ended it: one pass only, and both bytes of F1 gone.
  EXPECT_EQ(rig.t.display.paced, 1);
  EXPECT_EQ(next, 'p');
  EXPECT_FALSE(keyboard.KeyWaiting());
}

// The star field after a second and a half at 60 passes a second, as its PNG shows it.
TEST(Pause, Shot) {
  ScreenRig rig(game::rules::PlayMode::kNormal);
  rig.t.platform.random.Seed(2026);
  Keyboard keyboard(rig.t.platform.keyboard);
  testing_support::TempDir dir;
  platform::Framebuffer at90;
  platform::Framebuffer shot;
  rig.t.display.onPace = [&] {
    if (rig.t.display.paced == 90) {
      at90 = rig.frame();
      shot = fixtures::ShotOf(rig.frame(), dir, "pause.png");
      rig.t.keys.Press(platform::KeyStroke::Char(' '));
    }
  };
  EXPECT_EQ(rig.t.Run([&] { rig.screen.Pause(keyboard); }), 0);

  EXPECT_TRUE(SameScreen(shot, at90));
  // Stars, in the colours of the star field only, and the screen left clear after them.
  int lit = 0;
  for (const std::uint8_t colour : shot.pixels) {
    if (colour != 0) {
      ++lit;
      EXPECT_TRUE(colour >= 11 && colour <= 14) << int{colour};
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_FALSE(SameScreen(shot, rig.frame()));
}

TEST(Pause, OnTheHeadlessMachineOnlyItsPollsMoveTheClock) {
  testing_support::HeadlessPlatform headless("wait 50\nkey x\n");
  platform::Platform& platform = headless.platform;

  const pictures::GamePictures pictures = fixtures::SyntheticPictures();
  const game::rules::GameSettings settings = fixtures::ModeSettings(game::rules::PlayMode::kNormal);
  game::rules::Playfield field(settings, platform.random);
  Screen screen(platform.graphics, platform.random, pictures, settings, field);
  Keyboard keyboard(platform.keyboard);
  screen.Pause(keyboard);

  // One millisecond for each pass's empty poll until the key came at 50 ms.
  EXPECT_EQ(headless.machine.Now(), 50u);
  EXPECT_FALSE(keyboard.KeyWaiting());
}

}  // namespace
}  // namespace game
