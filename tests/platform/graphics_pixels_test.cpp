/*
 * Holds Graphics to the edges of its input: colours outside 0..15, points off the 640 x 480 screen
 * and coordinates up to the ends of int. Single pixels are read back with GetPixel. Whole shapes
 * go through ExpectDrawings, which clears the screen, sets both colours to 15 and compares the lit
 * pixels with an expected list whose order and duplicates do not count.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics_rig.h"

namespace platform::graphics_rig {
namespace {

// ---- Pixels and colours ----

TEST_F(GraphicsTest, ColoursAreTakenModuloSixteen) {
  // The result is the low four bits, so 21 gives 5 and -1 gives 15, where the % operator would
  // leave -1.
  const struct {
    int given;
    int taken;
  } cases[] = {{0, 0},   {15, 15}, {16, 0},   {21, 5},   {255, 15},
               {-1, 15}, {-16, 0}, {kMin, 0}, {kMax, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    g.PutPixel(10, 10, c.given);
    EXPECT_EQ(g.GetPixel(10, 10), c.taken);
    g.SetColor(c.given);
    EXPECT_EQ(g.GetColor(), c.taken);
    // Equal ends light a single pixel, which shows the drawing colour by itself; the Bar below
    // does the same for the fill colour.
    g.Line(11, 10, 11, 10);
    EXPECT_EQ(g.GetPixel(11, 10), c.taken);
    g.SetFillStyle(c.given);
    g.Bar(12, 10, 12, 10);
    EXPECT_EQ(g.GetPixel(12, 10), c.taken);
  }
}

TEST_F(GraphicsTest, OffTheScreenPixelsReadZeroAndAreNeverWritten) {
  // A non-zero screen tells a read off it, which must give 0, from one moved to the nearest edge
  // pixel, which would give 9.
  g.SetFillStyle(9);
  g.Bar(0, 0, 639, 479);
  EXPECT_EQ(g.GetPixel(0, 0), 9);
  EXPECT_EQ(g.GetPixel(639, 479), 9);
  const auto before = frame.pixels;
  // Rows are stored one after another, so with x unchecked (640, 0) would reach the pixel of (0,
  // 1).
  const Pixel outside[] = {{-1, 0},    {640, 0},     {0, -1},      {0, 480},     {-1, -1},
                           {640, 480}, {kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, 0}};
  for (auto [x, y] : outside) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    EXPECT_EQ(g.GetPixel(x, y), 0);
    g.PutPixel(x, y, 3);
  }
  EXPECT_TRUE(frame.pixels == before);
}

// ---- Any ints ----

TEST_F(GraphicsTest, HugeAndNegativeCoordinatesAreClipped) {
  const Bytes image = {1, 0, 1, 0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0};  // 2x2, 15
  Pixels diagonal;
  // The line y = x leaves the screen at the bottom, after (479, 479), before it reaches the right
  // edge.
  for (int i = 0; i < 480; ++i) {
    diagonal.emplace_back(i, i);
  }
  // From kMin to kMax is 2^32 - 1, too far for an int to hold. The line from (kMax, kMin) to
  // (kMin, kMax) has x + y = -1, so no point of it has both on the screen. A circle with centre x
  // = kMin and radius kMax reaches x = -1 at most. The huge circle touches x = 100 at y = 240, and
  // 240 rows away it has fallen back by only 240 * 240 / (2 * 2000000100), about 0.00001 of a
  // pixel.
  ExpectDrawings(
      g,
      {
          {"Bar over all ints", [](Graphics& gr) { gr.Bar(kMax, kMax, kMin, kMin); },
           Block(0, 0, 639, 479)},
          {"Bar far off", [](Graphics& gr) { gr.Bar(kMax, 0, kMax - 5, 10); }, {}},
          {"Rectangle round all ints",
           [](Graphics& gr) { gr.Rectangle(kMin, kMin, kMax, kMax); },
           {}},
          {"Rectangle across the screen", [](Graphics& gr) { gr.Rectangle(kMin, 5, kMax, 7); },
           Join({Row(0, 639, 5), Row(0, 639, 7)})},
          {"Rectangle down the screen", [](Graphics& gr) { gr.Rectangle(3, kMax, 5, kMin); },
           Join({Column(3, 0, 479), Column(5, 0, 479)})},
          {"Rectangle at the largest int",
           [](Graphics& gr) { gr.Rectangle(kMax, kMax, kMax, kMax); },
           {}},
          {"Line across", [](Graphics& gr) { gr.Line(kMin, 0, kMax, 0); }, Row(0, 639, 0)},
          {"Line down", [](Graphics& gr) { gr.Line(0, kMax, 0, kMin); }, Column(0, 0, 479)},
          {"Line corner to corner of all ints",
           [](Graphics& gr) { gr.Line(kMax, kMax, kMin, kMin); }, diagonal},
          {"Line y = -1 - x", [](Graphics& gr) { gr.Line(kMax, kMin, kMin, kMax); }, {}},
          {"Circle round the screen", [](Graphics& gr) { gr.Circle(320, 240, kMax); }, {}},
          {"Circle far off", [](Graphics& gr) { gr.Circle(kMax, kMax, kMax); }, {}},
          {"Circle far off the other way", [](Graphics& gr) { gr.Circle(kMin, kMin, kMax); }, {}},
          {"Circle just left of the screen", [](Graphics& gr) { gr.Circle(kMin, 240, kMax); }, {}},
          {"Circle of negative radius", [](Graphics& gr) { gr.Circle(320, 240, kMin); }, {}},
          // Near the screen a circle this big runs straight along a column or a row.
          {"Huge circle through x = 100",
           [](Graphics& gr) { gr.Circle(-2000000000, 240, 2000000100); }, Column(100, 0, 479)},
          {"Huge circle through y = 100",
           [](Graphics& gr) { gr.Circle(320, -2000000000, 2000000100); }, Row(0, 639, 100)},
          {"PutPixel", [](Graphics& gr) { gr.PutPixel(kMin, kMax, 15); }, {}},
          {"PutImage at the largest ints",
           [&image](Graphics& gr) { gr.PutImage(kMax, kMax, image); },
           {}},
          {"PutImage at the smallest ints",
           [&image](Graphics& gr) { gr.PutImage(kMin, kMin, image); },
           {}},
          {"PutImage one short of the largest int",
           [&image](Graphics& gr) { gr.PutImage(kMax - 1, 0, image); },
           {}},
          {"OutTextXY at the largest ints",
           [](Graphics& gr) { gr.OutTextXY(kMax - 3, kMax - 3, "AB"); },
           {}},
          {"OutTextXY at the smallest ints",
           [](Graphics& gr) { gr.OutTextXY(kMin, kMin, "AB"); },
           {}},
      });
}

}  // namespace
}  // namespace platform::graphics_rig
