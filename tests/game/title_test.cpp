#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/screen.h"
#include "screen_rig.h"
#include "support/scripted_random.h"

namespace game {
namespace {

using fixtures::ScreenRig;

// Scripted random numbers that also report when they are seeded.
class WatchedRandom : public testing_support::ScriptedRandom {
 public:
  std::function<void()> onSeed;
  void Randomize() override {
    ScriptedRandom::Randomize();
    onSeed();
  }
};

struct Spot {
  int x, y;
};

TEST(ShowTitle, ThirtyStonesRoundTheTitleInTheOrderOfTheRandomDraws) {
  // Corners inside the zone, its edges included, are drawn anew.
  const std::vector<Spot> rejectedFirst = {{140, 115}, {480, 330}, {300, 200}};
  const std::vector<Spot> rejectedTenth = {{480, 115}, {140, 330}};
  // Corners just outside the zone, the extremes of the range, and a row along the top.
  std::vector<Spot> stones = {{139, 200}, {300, 114}, {481, 200}, {300, 331},
                              {139, 114}, {598, 438}, {10, 438}};
  for (int i = 0; stones.size() < 30; ++i) {
    stones.push_back({10 + 22 * i, 10});
  }

  WatchedRandom random;
  std::vector<std::uint32_t> bounds;
  auto push = [&](Spot s) {
    random.Push({static_cast<std::uint32_t>(s.x - 10), static_cast<std::uint32_t>(s.y - 10)});
    bounds.insert(bounds.end(), {589, 429});
  };
  for (std::size_t i = 0; i < stones.size(); ++i) {
    for (Spot r : i == 0 ? rejectedFirst : i == 9 ? rejectedTenth : std::vector<Spot>{}) {
      push(r);
    }
    push(stones[i]);
    random.Push({static_cast<std::uint32_t>(i % 7)});
    bounds.push_back(7);
  }

  ScreenRig rig(game::rules::PlayMode::kNormal, &random);
  std::size_t drawsBeforeSeed = 99;
  int titleAtSeed = -1;
  random.onSeed = [&] {
    drawsBeforeSeed = random.bounds().size();
    titleAtSeed = rig.At(175, 145);
  };
  rig.screen.ShowTitle();

  EXPECT_EQ(random.randomizeCalls(), 1);
  EXPECT_EQ(drawsBeforeSeed, 0u);
  EXPECT_EQ(titleAtSeed, fixtures::kTitleColour) << "seeded before the title was drawn";
  EXPECT_EQ(random.bounds(), bounds);
  EXPECT_EQ(random.left(), 0u);

  // The title at (175, 145), then each stone at its place with its picture.
  EXPECT_EQ(rig.At(175, 145), fixtures::kTitleColour);
  EXPECT_EQ(rig.At(194, 154), fixtures::kTitleColour);
  EXPECT_EQ(rig.At(195, 154), 0);
  EXPECT_EQ(rig.At(194, 155), 0);
  for (std::size_t i = 0; i < stones.size(); ++i) {
    SCOPED_TRACE(testing::Message()
                 << "stone " << i << " at " << stones[i].x << ", " << stones[i].y);
    const int k = 1 + static_cast<int>(i % 7);
    EXPECT_EQ(rig.At(stones[i].x, stones[i].y), k);
    EXPECT_EQ(rig.At(stones[i].x + 18, stones[i].y + 18), k);
  }
  // Nothing else: no stone at a place given up.
  const auto& pixels = rig.frame().pixels;
  EXPECT_EQ(pixels.size() - static_cast<std::size_t>(std::count(pixels.begin(), pixels.end(), 0)),
            30u * 19 * 19 + 20 * 10);
}

TEST(ShowTitle, TheScatterFollowsTheClock) {
  auto title = [](platform::TimeOfDay at) {
    ScreenRig rig;
    rig.t.clock.Script({at});
    rig.screen.ShowTitle();
    EXPECT_EQ(rig.t.clock.reads(), 1);
    return rig.frame().pixels;
  };
  const auto first = title({12, 0, 0, 0});
  EXPECT_TRUE(first == title({12, 0, 0, 0}));
  EXPECT_FALSE(first == title({12, 0, 0, 1}));
}

}  // namespace
}  // namespace game
