#include "platform/machine/screen_place.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::machine::PlaceScreen;
using platform::machine::Scaling;
using platform::machine::ScreenPlace;

TEST(PlaceScreen, FillsTheRoomKeepingTheShape) {
  struct Case {
    int width, height;
    Scaling scaling;
    ScreenPlace place;
  };
  const std::vector<Case> cases = {
      // Whole multiples where they fill the room well.
      {640, 480, Scaling::kFill, {0, 0, 640, 480, 1}},
      {1280, 960, Scaling::kFill, {0, 0, 1280, 960, 2}},
      {2560, 1440, Scaling::kFill, {320, 0, 1920, 1440, 3}},
      {1300, 980, Scaling::kFill, {10, 10, 1280, 960, 2}},
      // Otherwise a sharp scale, the binding side filled.
      {1366, 768, Scaling::kFill, {171, 0, 1024, 768, 2}},
      {1920, 1080, Scaling::kFill, {240, 0, 1440, 1080, 3}},
      {1920, 937, Scaling::kFill, {335, 0, 1249, 937, 2}},
      {800, 600, Scaling::kFill, {0, 0, 800, 600, 2}},
      {1280, 720, Scaling::kFill, {160, 0, 960, 720, 2}},
      // Smaller than the picture: shrunk, from 1x.
      {390, 700, Scaling::kFill, {0, 204, 390, 292, 1}},
      {320, 240, Scaling::kFill, {0, 0, 320, 240, 1}},
      // Whole multiples only: the largest that fits, 1x cut at the edges of a small room.
      {1366, 768, Scaling::kInteger, {363, 144, 640, 480, 1}},
      {1920, 1080, Scaling::kInteger, {320, 60, 1280, 960, 2}},
      {390, 700, Scaling::kInteger, {-125, 110, 640, 480, 1}},
      // No room at all still gives a place.
      {0, 0, Scaling::kFill, {0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const ScreenPlace p = PlaceScreen(c.width, c.height, c.scaling);
    EXPECT_EQ(p, c.place) << c.width << "x" << c.height << " got " << p.x << "," << p.y << " "
                          << p.width << "x" << p.height << " prescale " << p.prescale;
    EXPECT_EQ(p.Whole(), p.width == 640 * p.prescale) << c.width << "x" << c.height;
  }
}

TEST(PlaceScreen, PointsMapToFramebufferPixelsAndBeyond) {
  const ScreenPlace sharp = PlaceScreen(1366, 768, Scaling::kFill);  // 1.6x at x 171
  struct Case {
    int x, y, fx, fy;
  };
  const std::vector<Case> cases = {
      {171, 0, 0, 0},
      {172, 1, 0, 0},
      {173, 2, 1, 1},
      {171 + 1023, 767, 639, 479},
      {171 + 1024, 768, 640, 480},
      {170, -1, -1, -1},
      {0, 0, -107, 0},
  };
  for (const Case& c : cases) {
    const auto p = platform::machine::PointOnScreen(sharp, c.x, c.y);
    EXPECT_EQ(p.x, c.fx) << c.x;
    EXPECT_EQ(p.y, c.fy) << c.y;
  }
}

TEST(ScalingNamed, TakesTheOptionsWords) {
  EXPECT_EQ(platform::machine::ScalingNamed("fill"), Scaling::kFill);
  EXPECT_EQ(platform::machine::ScalingNamed("integer"), Scaling::kInteger);
  EXPECT_EQ(platform::machine::ScalingNamed("Integer"), std::nullopt);
  EXPECT_EQ(platform::machine::ScalingNamed(""), std::nullopt);
}

}  // namespace
