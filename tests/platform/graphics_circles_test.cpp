/*
 * Tests circles by hand-worked pixels for small radii, by geometric rules for larger ones, and by
 * comparing a clipped circle with an unclipped copy. Most checks clear the screen, draw one circle
 * and read back the lit pixels, so anything left from an earlier circle would spoil the result.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "graphics_rig.h"

namespace platform::graphics_rig {
namespace {

// ---- Circles ----

TEST_F(GraphicsTest, CirclesOfRadiusZeroOneAndFiveMatchHandWorkedPixels) {
  // Radius 1: the pixels within half a pixel of distance 1, the four next to the centre (1)
  // and the four diagonal ones (1.41).
  const Pixels radiusOne = {{49, 59}, {50, 59}, {51, 59}, {49, 60},
                            {51, 60}, {49, 61}, {50, 61}, {51, 61}};
  // Radius 5, one quadrant as offsets from the centre: the nearest pixel to the circle along
  // the shorter axis, (5, 0) (5, 1) (5, 2) (4, 3) and their mirror images across the diagonal.
  const Pixel quadrant[] = {{5, 0}, {5, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 5}, {0, 5}};
  Pixels radiusFive;
  // Mirrors each offset into all four quadrants. The two offsets on the axes come out twice each
  // way.
  for (auto [dx, dy] : quadrant) {
    for (int sx : {1, -1}) {
      for (int sy : {1, -1}) {
        radiusFive.emplace_back(50 + sx * dx, 60 + sy * dy);
      }
    }
  }
  // Six offsets give 4 pixels each and the two on the axes give 2 each: 24 + 4 = 28. The count
  // relies on Sorted dropping duplicates.
  ASSERT_EQ(Sorted(radiusFive).size(), 28u);
  ExpectDrawings(g, {
                        {"radius 0", [](Graphics& gr) { gr.Circle(50, 60, 0); }, {{50, 60}}},
                        {"radius 1", [](Graphics& gr) { gr.Circle(50, 60, 1); }, radiusOne},
                        {"radius 5", [](Graphics& gr) { gr.Circle(50, 60, 5); }, radiusFive},
                    });
}

TEST_F(GraphicsTest, StarsErasedInColourZeroLeaveTheScreenAsItWas) {
  g.SetFillStyle(4);
  g.Bar(100, 100, 120, 110);
  g.OutTextXY(200, 100, "PAUSE");
  const auto before = frame.pixels;
  // Erasing writes colour 0 and restores nothing, so the stars must stay clear of the bar and the
  // text. The first three may overlap each other, since only black lies beneath them.
  const Pixel stars[] = {{10, 10}, {11, 12}, {12, 10}, {0, 0}, {639, 479}, {300, 200}};
  for (auto [x, y] : stars) {
    // Gives 1 to 15, never 0, so that each star is visible.
    g.SetColor(x % 15 + 1);
    g.Circle(x, y, 1);
  }
  // Without this, a Circle that drew nothing would pass the final comparison.
  EXPECT_FALSE(frame.pixels == before);
  for (auto [x, y] : stars) {
    g.SetColor(0);
    g.Circle(x, y, 1);
  }
  EXPECT_TRUE(frame.pixels == before);
}

TEST_F(GraphicsTest, CirclesLieWithinHalfAPixelOfTheRadiusAreSymmetricAndClosed) {
  // The largest radius, 239, spans rows 1 to 479 around the centre (320, 240), so none of these
  // circles is clipped.
  for (int r : {2, 3, 4, 6, 7, 10, 16, 25, 33, 64, 100, 171, 239}) {
    SCOPED_TRACE(r);
    g.ClearViewPort();
    g.SetColor(11);
    g.Circle(320, 240, r);
    std::set<Pixel> ring;
    for (auto [x, y] : Lit(frame)) {
      EXPECT_EQ(frame.At(x, y), 11);
      ring.insert({x - 320, y - 240});
    }
    // The flood fill below starts from the first pixel, which an empty ring does not have.
    ASSERT_FALSE(ring.empty());
    for (auto [x, y] : ring) {
      SCOPED_TRACE(testing::Message() << "offset " << x << ", " << y);
      EXPECT_LT(std::abs(std::hypot(x, y) - r), 0.5);
      // Checked for each pixel of the ring, these three mirrorings together imply all eight
      // symmetries.
      for (Pixel mirror : {Pixel{y, x}, Pixel{-x, y}, Pixel{x, -y}}) {
        EXPECT_TRUE(ring.contains(mirror)) << mirror.first << ", " << mirror.second;
      }
      int neighbours = 0;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          neighbours += (dx != 0 || dy != 0) && ring.contains({x + dx, y + dy});
        }
      }
      // A pixel with a single neighbour would be a loose end.
      EXPECT_GE(neighbours, 2);
    }
    // Closed: one connected ring.
    std::set<Pixel> reached = {*ring.begin()};
    std::vector<Pixel> todo = {*ring.begin()};
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const Pixel next{x + dx, y + dy};
          // The insertion succeeds only the first time a pixel is met, so each is queued once and
          // the loop ends.
          if (ring.contains(next) && reached.insert(next).second) {
            todo.push_back(next);
          }
        }
      }
    }
    EXPECT_EQ(reached.size(), ring.size());
  }
}

TEST_F(GraphicsTest, AClippedCircleShowsThePixelsOfTheWholeCircle) {
  const int circles[][3] = {{0, 0, 5},      {639, 479, 7},  {-3, 240, 10},     {320, -4, 50},
                            {700, 240, 70}, {320, 500, 30}, {-100, -100, 150}, {0, 479, 1},
                            {-1, 5, 1},     {640, 5, 1},    {5, 480, 1},       {638, 1, 8},
                            {-9, 9, 8}};
  for (const auto& c : circles) {
    SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << " radius " << c[2]);
    // The shift that puts the centre at (320, 240), where radii up to 150 fit. For the circle at
    // (-3, 240) dx is 323, so a pixel at x = 330 is expected back at 7.
    const int dx = 320 - c[0];
    const int dy = 240 - c[1];
    g.ClearViewPort();
    g.Circle(c[0] + dx, c[1] + dy, c[2]);
    const Pixels whole = Lit(frame);
    g.ClearViewPort();
    g.Circle(c[0], c[1], c[2]);
    EXPECT_EQ(Lit(frame), MovedOnScreen(whole, -dx, -dy));
  }
}

}  // namespace
}  // namespace platform::graphics_rig
