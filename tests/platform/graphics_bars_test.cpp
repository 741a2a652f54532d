/*
 * Tests filled bars and rectangle outlines, first against pixels listed by hand and then against
 * slow reference drawings that plot one pixel at a time. The hand-listed cases reach
 * ExpectDrawings as a call paired with its expected pixels. The reference cases give the same
 * corners to Graphics and to PlainBar or PlainRectangle, and the text from DifferenceFromPlain has
 * to be empty. Fixed corners come first there, then random ones.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics_rig.h"

namespace platform::graphics_rig {
namespace {

// ---- Bars and rectangles ----

TEST_F(GraphicsTest, BarsAndRectanglesIncludeBothCornersInAnyOrder) {
  const Pixels block = Block(2, 3, 4, 5);
  // The 3 x 3 block without its middle pixel (3, 4): two full rows, and the two side pixels of the
  // row between them.
  const Pixels outline = Join({Row(2, 4, 3), Row(2, 4, 5), {{2, 4}, {4, 4}}});
  std::vector<Drawing> drawings;
  // Both diagonals of the same rectangle, each from either end, so all four orders must give the
  // same pixels.
  const int corners[][4] = {{2, 3, 4, 5}, {4, 5, 2, 3}, {4, 3, 2, 5}, {2, 5, 4, 3}};
  for (const auto& c : corners) {
    const std::string at = std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
                           std::to_string(c[2]) + ", " + std::to_string(c[3]);
    // The lambdas run after this loop has ended, so each keeps its own copy of the four corners.
    drawings.push_back(
        {"Bar(" + at + ")", [c](Graphics& gr) { gr.Bar(c[0], c[1], c[2], c[3]); }, block});
    drawings.push_back({"Rectangle(" + at + ")",
                        [c](Graphics& gr) { gr.Rectangle(c[0], c[1], c[2], c[3]); }, outline});
  }
  drawings.push_back({"1x1 bar", [](Graphics& gr) { gr.Bar(7, 8, 7, 8); }, {{7, 8}}});
  drawings.push_back({"1x1 rectangle", [](Graphics& gr) { gr.Rectangle(7, 8, 7, 8); }, {{7, 8}}});
  // Both sides fall on column 2, and the corners run from bottom to top; the result is still rows
  // 1 to 4.
  drawings.push_back(
      {"1-wide rectangle", [](Graphics& gr) { gr.Rectangle(2, 4, 2, 1); }, Column(2, 1, 4)});
  drawings.push_back(
      {"1-high rectangle", [](Graphics& gr) { gr.Rectangle(4, 2, 1, 2); }, Row(1, 4, 2)});
  // Two pixels each way leave no interior, so the outline equals the filled block.
  drawings.push_back(
      {"2x2 rectangle", [](Graphics& gr) { gr.Rectangle(1, 1, 2, 2); }, Block(1, 1, 2, 2)});
  ExpectDrawings(g, drawings);
}

TEST_F(GraphicsTest, BarUsesTheFillColourAndRectangleTheDrawingColour) {
  // The two colours differ, so a shape that took the wrong one would show the other digit in the
  // window below. The 0 in the middle of the 6s is (11, 2), which the outline must leave
  // unpainted.
  g.SetColor(6);
  g.SetFillStyle(5);
  g.Bar(1, 1, 3, 3);
  g.Rectangle(10, 1, 12, 3);
  EXPECT_EQ(Window(frame, 0, 0, 14, 5),
            (std::vector<std::string>{"00000000000000", "05550000006660", "05550000006060",
                                      "05550000006660", "00000000000000"}));
}

TEST_F(GraphicsTest, BarsAndRectanglesAreClippedAtEachEdge) {
  // Clipping drops pixels and does not pull a side in to the screen's edge. Rectangle(636, 10,
  // 700, 12) therefore lights (636, 11) but not (639, 11).
  ExpectDrawings(
      g,
      {
          {"rectangle past the right edge: no right side",
           [](Graphics& gr) { gr.Rectangle(636, 10, 700, 12); },
           Join({Row(636, 639, 10), Row(636, 639, 12), {{636, 11}}})},
          {"rectangle past the left edge: no left side",
           [](Graphics& gr) { gr.Rectangle(-5, 2, 2, 4); },
           Join({Row(0, 2, 2), Row(0, 2, 4), {{2, 3}}})},
          {"rectangle past the top: no top side", [](Graphics& gr) { gr.Rectangle(10, -3, 12, 1); },
           Join({Row(10, 12, 1), Column(10, 0, 0), Column(12, 0, 0)})},
          {"rectangle past the bottom: no bottom side",
           [](Graphics& gr) { gr.Rectangle(10, 477, 12, 483); },
           Join({Row(10, 12, 477), Column(10, 478, 479), Column(12, 478, 479)})},
          {"rectangle on the screen's border", [](Graphics& gr) { gr.Rectangle(0, 0, 639, 479); },
           Join({Row(0, 639, 0), Row(0, 639, 479), Column(0, 0, 479), Column(639, 0, 479)})},
          {"bar past the top left", [](Graphics& gr) { gr.Bar(-10, -10, 1, 1); },
           Block(0, 0, 1, 1)},
          {"bar past the bottom right", [](Graphics& gr) { gr.Bar(638, 478, 10000, 10000); },
           Block(638, 478, 639, 479)},
          {"bar wholly off the screen", [](Graphics& gr) { gr.Bar(640, 0, 700, 10); }, {}},
      });
}

// ---- Against plain drawing, a pixel at a time ----

void PlainPlot(Framebuffer& frame, std::int64_t x, std::int64_t y, std::uint8_t colour) {
  // The test is made on the 64-bit values, before the casts, so a far-off coordinate cannot wrap
  // round into a visible one.
  if (OnScreen(x, y)) {
    frame.Set(static_cast<int>(x), static_cast<int>(y), colour);
  }
}

// Each side walked only where it can meet the screen, give or take a pixel, so that any ints
// are quick.
void PlainRectangle(Framebuffer& frame, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // Held in 64 bits because top + 1 and bottom - 1 below would overflow an int at the ends of its
  // range.
  const std::int64_t left = std::min(x1, x2);
  const std::int64_t right = std::max(x1, x2);
  const std::int64_t top = std::min(y1, y2);
  const std::int64_t bottom = std::max(y1, y2);
  // From the smallest int to the largest, x still takes only the 642 values from -1 to 640. The
  // extra one at each end is off the screen and PlainPlot drops it.
  for (std::int64_t x = std::max<std::int64_t>(left, -1); x <= std::min<std::int64_t>(right, 640);
       ++x) {
    PlainPlot(frame, x, top, colour);
    PlainPlot(frame, x, bottom, colour);
  }
  // The corner rows are already drawn, so the sides cover only the rows strictly between. With top
  // 5 and bottom 6 the loop would run from 6 to 5, that is, not at all.
  for (std::int64_t y = std::max<std::int64_t>(top + 1, -1);
       y <= std::min<std::int64_t>(bottom - 1, 480); ++y) {
    // Left and right are not clamped, so a side off the screen stays there and vanishes in
    // PlainPlot.
    PlainPlot(frame, left, y, colour);
    PlainPlot(frame, right, y, colour);
  }
}

void PlainBar(Framebuffer& frame, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // Clamped on both axes as in PlainRectangle, so the largest bar visits 642 x 482 positions.
  for (std::int64_t y = std::max(std::min(y1, y2), -1); y <= std::min(std::max(y1, y2), 480); ++y) {
    for (std::int64_t x = std::max(std::min(x1, x2), -1); x <= std::min(std::max(x1, x2), 640);
         ++x) {
      PlainPlot(frame, x, y, colour);
    }
  }
}

TEST_F(GraphicsTest, BarsAndRectanglesGiveThePlainPixelsAndRows) {
  std::mt19937 random(3);
  // Colour 0 is among the colours drawn below, and would leave no trace on a blank screen.
  PaintNoise(g, random);
  // Both bounds are included, and they must fit in an int because the result is cast to one.
  auto between = [&](std::int64_t low, std::int64_t high) {
    return static_cast<int>(std::uniform_int_distribution<std::int64_t>(low, high)(random));
  };
  // The rectangle, and the bar unless told: a bar over much of the screen takes a plain while.
  auto difference = [&](int x1, int y1, int x2, int y2, bool bar = true) {
    // Bar takes the fill colour and Rectangle the drawing colour. Setting both to one value lets a
    // single colour serve both reference drawings.
    const auto colour = static_cast<std::uint8_t>(between(0, 15));
    g.SetColor(colour);
    g.SetFillStyle(colour);
    std::string d;
    if (bar) {
      d = DifferenceFromPlain(
          g, [&](Graphics& gr) { gr.Bar(x1, y1, x2, y2); },
          [&](Framebuffer& f) { PlainBar(f, x1, y1, x2, y2, colour); });
    }
    // The bar's and the rectangle's texts are joined, so the result is empty only if both agree.
    return d + DifferenceFromPlain(
                   g, [&](Graphics& gr) { gr.Rectangle(x1, y1, x2, y2); },
                   [&](Framebuffer& f) { PlainRectangle(f, x1, y1, x2, y2, colour); });
  };
  const int corners[][4] = {
      // A cell, either way round; one pixel, one row, one column, and two of each.
      {200, 100, 220, 120},
      {220, 120, 200, 100},
      {5, 5, 5, 5},
      {5, 5, 12, 5},
      {5, 5, 5, 12},
      {5, 5, 6, 6},
      {5, 5, 12, 6},
      {5, 5, 6, 12},
      // Over each edge, and the screen's own border.
      {-5, 10, 20, 30},
      {620, 10, 700, 30},
      {-5, 10, 700, 30},
      {10, -5, 30, 20},
      {10, 470, 30, 500},
      {10, -5, 30, 500},
      {-5, -5, 700, 500},
      {0, 0, 639, 479},
      {-1, -1, 640, 480},
      {640, 0, 700, 10},
      {-20, 0, -1, 10},
      {0, 480, 10, 490},
      // Any ints: sides off the screen to both sides leave two rows, or one, or two together.
      {kMin, 5, kMax, 7},
      {kMin, 5, kMax, 5},
      {kMin, 5, kMax, 6},
      {3, kMax, 5, kMin},
      {kMin, kMin, kMax, kMax},
      {kMax, kMax, kMax, kMax},
      {kMin, kMin, kMin, kMin}};
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]);
    EXPECT_EQ(difference(c[0], c[1], c[2], c[3]), "");
  }
  // Mostly on the screen or just off it, now and then near the ends of the ints.
  auto coordinate = [&](int size) {
    // Two values in eight give a coordinate within 50 of an end of the ints. The other six give
    // -30 to size + 30, which across the screen is -30 to 670.
    switch (between(0, 7)) {
      case 0:
        return between(kMin, kMin + 50);
      case 1:
        return between(kMax - 50, kMax);
      default:
        return between(-30, size + 30);
    }
  };
  int differing = 0;
  // Stops after five failing rounds, so that one broken case does not flood the output.
  for (int i = 0; i < 2000 && differing < 5; ++i) {
    const int x1 = coordinate(kScreenWidth);
    const int y1 = coordinate(kScreenHeight);
    // Half of them the size of a cell or so, the others from corner to corner anywhere.
    const bool near = between(0, 1) == 0;
    // x1 may lie at an end of the ints, so the sums are made in 64 bits and then limited. For x1 =
    // kMax - 5 the range is kMax - 25 to kMax.
    const int x2 = near ? between(std::max<std::int64_t>(std::int64_t{x1} - 20, kMin),
                                  std::min<std::int64_t>(std::int64_t{x1} + 20, kMax))
                        : coordinate(kScreenWidth);
    const int y2 = near ? between(std::max<std::int64_t>(std::int64_t{y1} - 20, kMin),
                                  std::min<std::int64_t>(std::int64_t{y1} + 20, kMax))
                        : coordinate(kScreenHeight);
    // Small shapes always compare the bar too; the others do so only when i is a multiple of 20.
    // The rectangle is compared in each round.
    const std::string d = difference(x1, y1, x2, y2, near || i % 20 == 0);
    EXPECT_EQ(d, "") << x1 << ", " << y1 << ", " << x2 << ", " << y2;
    differing += !d.empty();
  }
}

}  // namespace
}  // namespace platform::graphics_rig
