/*
 * Tests lines by hand-worked pixels in both directions, by comparing clipped lines with shifted
 * copies, and by following the current point through MoveTo and LineTo. The last test builds up
 * one picture without clearing it, so each expected set there includes all that was drawn before.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_rig.h"

namespace platform::graphics_rig {
namespace {

// ---- Lines ----

TEST_F(GraphicsTest, LinesMatchHandWorkedPixelsEitherWayRound) {
  // Each pixel is the one nearest the ideal line along the shorter axis; no case has a tie.
  const struct {
    const char* name;
    int x1, y1, x2, y2;
    Pixels expected;
  } cases[] = {
      {"horizontal", 2, 3, 6, 3, Row(2, 6, 3)},
      {"vertical", 4, 1, 4, 4, Column(4, 1, 4)},
      {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"anti-diagonal", 1, 4, 4, 1, {{1, 4}, {2, 3}, {3, 2}, {4, 1}}},
      {"single point", 3, 3, 3, 3, {{3, 3}}},
      // y = 0.4x: 0, 0.4, 0.8, 1.2, 1.6, 2
      {"shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      // y = x / 3: 0, 0.33, 0.67, 1, 1.33, 1.67, 2
      {"shallow, a third", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      // y = 5 - 0.4x
      {"shallow falling", 0, 5, 5, 3, {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}}},
      // x = 0.4y
      {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      // x = 2 - 0.4y
      {"steep falling", 2, 0, 0, 5, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}}},
  };
  std::vector<Drawing> drawings;
  // Both directions share one expected set, so the rounding must not depend on which end comes
  // first.
  for (const auto& c : cases) {
    drawings.push_back({std::string(c.name) + " forwards",
                        [&c](Graphics& gr) { gr.Line(c.x1, c.y1, c.x2, c.y2); }, c.expected});
    drawings.push_back({std::string(c.name) + " backwards",
                        [&c](Graphics& gr) { gr.Line(c.x2, c.y2, c.x1, c.y1); }, c.expected});
  }
  ExpectDrawings(g, drawings);
}

TEST_F(GraphicsTest, AClippedLineShowsThePixelsOfTheWholeLine) {
  const int lines[][4] = {
      {-3, -1, 4, 3},        {-50, 10, 30, 13},   {635, 200, 700, 230}, {300, -40, 310, 20},
      {200, 470, 215, 500},  {-7, -20, 5, 30},    {630, 475, 650, 490}, {-60, 479, 700, 479},
      {639, -100, 639, 100}, {-10, 250, 20, 260},
  };
  // Worked out here from a copy of the line moved to lie wholly on the screen.
  for (const auto& l : lines) {
    SCOPED_TRACE(testing::Message() << l[0] << ", " << l[1] << " - " << l[2] << ", " << l[3]);
    // Brings the line's midpoint to about the centre of the screen. Both ends move by the same
    // whole numbers, which keeps the slope and so the choice of pixels. For (-3, -1) to (4, 3) the
    // shift is 320, 239 and the copy runs from (317, 238) to (324, 242).
    const int dx = 320 - (l[0] + l[2]) / 2;
    const int dy = 240 - (l[1] + l[3]) / 2;
    g.ClearViewPort();
    g.Line(l[0] + dx, l[1] + dy, l[2] + dx, l[3] + dy);
    const Pixels whole = Lit(frame);
    g.ClearViewPort();
    g.Line(l[0], l[1], l[2], l[3]);
    // The copy's pixels are moved back by the opposite shift before the comparison.
    EXPECT_EQ(Lit(frame), MovedOnScreen(whole, -dx, -dy));
  }
}

TEST_F(GraphicsTest, LineToDrawsFromTheCurrentPointAndMovesItButLineDoesNot) {
  // Moving the current point must light nothing.
  g.MoveTo(2, 2);
  EXPECT_EQ(Lit(frame), Pixels{});
  g.LineTo(5, 2);
  EXPECT_EQ(Lit(frame), Row(2, 5, 2));
  g.LineTo(5, 4);
  EXPECT_EQ(Lit(frame), Sorted(Join({Row(2, 5, 2), {{5, 3}, {5, 4}}})));
  // Ends away from the current point, so a Line that moved it would make the next LineTo start at
  // (12, 10).
  g.Line(10, 10, 12, 10);
  g.LineTo(2, 6);  // still from (5, 4): y = 6 - 2/3 (x - 2)
  EXPECT_EQ(
      Lit(frame),
      Sorted(Join({Row(2, 5, 2), {{5, 3}, {5, 4}}, Row(10, 12, 10), {{4, 5}, {3, 5}, {2, 6}}})));
  // The distance between these two ends does not fit in an int, yet the line must still reach both
  // edges of the screen.
  g.MoveTo(kMin, 20);
  g.LineTo(kMax, 20);
  EXPECT_EQ(g.GetPixel(0, 20), 15);
  EXPECT_EQ(g.GetPixel(639, 20), 15);
}

}  // namespace
}  // namespace platform::graphics_rig
