/*
 * Checks the drawing operations by what they leave in the framebuffer. Tests draw through
 * Graphics, read the screen back as sorted lists of lit pixels or as windows of hex digits, and
 * compare that with pixels worked out by hand, with the same shape drawn elsewhere on the screen,
 * or with slow one-pixel-at-a-time versions run on a copy of the framebuffer. The slow versions
 * also show which rows must be marked changed. Start-up, failure and run-time error tests run
 * inside TestPlatform's Run instead, which answers the exit status of a stopped program.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/font8x8.h"
#include "platform/image.h"
#include "support/test_platform.h"

namespace {

using platform::Framebuffer;
using platform::Graphics;
using platform::kScreenHeight;
using platform::kScreenWidth;
using testing_support::TestPlatform;

using Pixel = std::pair<int, int>;  // x, y
using Pixels = std::vector<Pixel>;
using Bytes = std::vector<std::uint8_t>;

// The ends of the int range. As coordinates they make sums such as kMax + 1 or differences such as
// kMax - kMin, which do not fit an int, part of what the drawing code has to cope with.
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

// Takes 64-bit coordinates so that callers can add offsets to any int and ask about the result
// before narrowing it back.
bool OnScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight;
}

// Row by row from the top, the order Lit gives.
bool Before(const Pixel& a, const Pixel& b) {
  return a.second != b.second ? a.second < b.second : a.first < b.first;
}

// Brings a pixel list into the form Lit gives, so that the two compare with ==. Sorting has to
// come first, because std::unique drops only neighbouring duplicates; those arise when shapes
// share pixels, as the corners of an outline built from rows and columns do.
Pixels Sorted(Pixels pixels) {
  std::sort(pixels.begin(), pixels.end(), Before);
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  return pixels;
}

// The lit (non-zero) pixels of the whole screen, sorted.
Pixels Lit(const Framebuffer& frame) {
  Pixels lit;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    if (frame.pixels[i] != 0) {
      // The framebuffer is one run of rows, so index 641 on a screen 640 wide is x = 1, y = 1.
      // Walking it in index order already gives the order of Before, with no pixel twice.
      lit.emplace_back(static_cast<int>(i % kScreenWidth), static_cast<int>(i / kScreenWidth));
    }
  }
  return lit;
}

// Pixels in more than one part stay in the result as often as they occur, so a Join of overlapping
// parts has to go through Sorted before it is compared with Lit.
Pixels Join(std::initializer_list<Pixels> parts) {
  Pixels all;
  for (const Pixels& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Both corners are included, so Block(2, 3, 4, 5) has nine pixels. Unlike the bars it is compared
// with, it needs its corners in order: with x1 > x2 or y1 > y2 it is empty.
Pixels Block(int x1, int y1, int x2, int y2) {
  Pixels block;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      block.emplace_back(x, y);
    }
  }
  return block;
}
Pixels Row(int x1, int x2, int y) {
  return Block(x1, y, x2, y);
}
Pixels Column(int x, int y1, int y2) {
  return Block(x, y1, x, y2);
}

// `pixels` moved by (dx, dy), keeping those that land on the screen.
Pixels MovedOnScreen(const Pixels& pixels, int dx, int dy) {
  // The sums are taken in int, so the offsets must be small. The result is sorted again, ready to
  // be compared with Lit.
  Pixels moved;
  for (auto [x, y] : pixels) {
    if (OnScreen(x + dx, y + dy)) {
      moved.emplace_back(x + dx, y + dy);
    }
  }
  return Sorted(moved);
}

// Indexed by colour and searched by digit, so the position of a character is its colour: 'A'
// stands for 10. An index must be below 16.
constexpr char kHex[] = "0123456789ABCDEF";

// The colours of a window as one hex digit per pixel, a string per row; '.' off the screen.
std::vector<std::string> Window(const Framebuffer& frame, int left, int top, int width,
                                int height) {
  std::vector<std::string> rows;
  for (int y = top; y < top + height; ++y) {
    std::string row;
    for (int x = left; x < left + width; ++x) {
      // At is asked only for pixels on the screen; the check guards the framebuffer index.
      row += OnScreen(x, y) ? kHex[frame.At(x, y)] : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

// Puts the hex-digit colours of `rows` on the screen with the first at (x, y).
void Paint(Graphics& g, int x, int y, const std::vector<std::string>& rows) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t col = 0; col < rows[row].size(); ++col) {
      // The rows must hold upper-case hex digits only, since find answers npos for any other
      // character, which is no colour. The string_view ends before the array's closing zero.
      const int colour = static_cast<int>(std::string_view(kHex).find(rows[row][col]));
      g.PutPixel(x + static_cast<int>(col), y + static_cast<int>(row), colour);
    }
  }
}

// Column 0 is the top bit of a row, hence the shift by 7 - col. The cast to an unsigned byte
// matters for codes above 127, such as 0xDB, which are negative where char is signed.
bool GlyphBit(char c, int row, int col) {
  return (platform::Font8x8(static_cast<std::uint8_t>(c))[row] >> (7 - col)) & 1;
}

// The pixels the font sets for `text` with its top-left corner at (x, y), on the screen.
Pixels GlyphPixels(std::int64_t x, std::int64_t y, std::string_view text) {
  Pixels pixels;
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        // Worked in 64 bits, since x may be near kMax: at kMax - 3 the glyph's column 4 is already
        // kMax + 1. OnScreen then rejects it before the cast to int.
        const std::int64_t px = x + 8 * static_cast<std::int64_t>(i) + col;
        const std::int64_t py = y + row;
        if (GlyphBit(text[i], row, col) && OnScreen(px, py)) {
          pixels.emplace_back(static_cast<int>(px), static_cast<int>(py));
        }
      }
    }
  }
  return Sorted(pixels);
}

// One way of drawing and the pixels it must light, on a cleared screen in colour 15.
struct Drawing {
  // Names the case in failure messages through SCOPED_TRACE.
  std::string name;
  std::function<void(Graphics&)> draw;
  Pixels expected;
};

// Each drawing starts from a black screen with both colours at 15, so one cannot light pixels for
// the next or leave it a colour. The current point is not reset, so a drawing that uses LineTo
// would have to call MoveTo first. The expected pixels may be in any order and repeat, because
// they are sorted here.
void ExpectDrawings(Graphics& g, const std::vector<Drawing>& drawings) {
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.name);
    g.ClearViewPort();
    g.SetColor(15);
    g.SetFillStyle(15);
    d.draw(g);
    EXPECT_EQ(Lit(g.Frame()), Sorted(d.expected));
  }
}

// Gives each test its own platform with graphics already on. Tests that need a failing display, or
// that must see start-up itself, use a TestPlatform of their own instead.
class GraphicsTest : public testing::Test {
 protected:
  void SetUp() override { g.InitGraph(); }

  TestPlatform tp;
  // The two references are bound from tp, so tp must stay declared above them: members are
  // initialised in declaration order. `frame` follows the live screen, and a test that needs an
  // earlier state copies frame.pixels.
  Graphics& g = tp.platform.graphics;
  const Framebuffer& frame = g.Frame();
};

// ---- Start-up and the deferred failure ----

struct Operation {
  // A drawing call with a name for failure messages. The call takes its Graphics as an argument so
  // that it can be run on a fresh platform each time.
  const char* name;
  std::function<void(Graphics&)> run;
};

// The calls that need a working display, each with small arguments on the screen, so that what
// stops them can only be the state of the display and not their arguments. A new operation that
// touches the screen belongs in this list; the start-up tests then cover it.
std::vector<Operation> DrawingOperations() {
  return {
      {"ClearViewPort", [](Graphics& g) { g.ClearViewPort(); }},
      {"Bar", [](Graphics& g) { g.Bar(1, 1, 2, 2); }},
      {"Rectangle", [](Graphics& g) { g.Rectangle(1, 1, 2, 2); }},
      {"Line", [](Graphics& g) { g.Line(1, 1, 2, 2); }},
      {"LineTo", [](Graphics& g) { g.LineTo(2, 2); }},
      {"Circle", [](Graphics& g) { g.Circle(5, 5, 1); }},
      {"PutPixel", [](Graphics& g) { g.PutPixel(1, 1, 3); }},
      {"GetPixel", [](Graphics& g) { static_cast<void>(g.GetPixel(1, 1)); }},
      {"PutImage",
       [](Graphics& g) {
         // A whole 1x1 image: the header holds width and height less one, so both words are zero,
         // and one byte follows for each of the four planes.
         const Bytes image = {0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80};
         g.PutImage(1, 1, image);
       }},
      {"GetImage",
       [](Graphics& g) {
         // Eight bytes are just enough for one pixel, four of header and four of planes.
         Bytes block(8);
         g.GetImage(1, 1, 1, 1, block);
       }},
      {"OutTextXY", [](Graphics& g) { g.OutTextXY(1, 1, "A"); }},
  };
}

// Exactly one newline and at least one other character. The wording itself is left open.
void ExpectOneLine(const std::string& out) {
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_GT(out.size(), 1u) << "an empty line";
}

TEST(GraphicsStartUp, InitGraphClearsTheScreenAndResetsColoursAndCurrentPoint) {
  TestPlatform tp;
  Graphics& g = tp.platform.graphics;
  g.InitGraph();
  EXPECT_TRUE(g.InGraphicsMode());
  EXPECT_EQ(g.GetMaxX(), 639);
  EXPECT_EQ(g.GetMaxY(), 479);
  g.SetColor(3);
  g.SetFillStyle(4);
  // Changes the screen, both colours and the current point, so that the second InitGraph has
  // something to undo in each.
  g.Bar(0, 0, 639, 479);
  g.MoveTo(100, 100);

  g.InitGraph();
  EXPECT_EQ(Lit(g.Frame()), Pixels{});
  EXPECT_EQ(g.GetColor(), 15);
  // There is no call to read the fill colour back, so a one-pixel bar shows it.
  g.Bar(5, 5, 5, 5);
  EXPECT_EQ(g.GetPixel(5, 5), 15);
  g.LineTo(2, 0);  // from (0, 0)
  EXPECT_EQ(Lit(g.Frame()), Sorted({{0, 0}, {1, 0}, {2, 0}, {5, 5}}));
  EXPECT_EQ(g.GetPixel(1, 0), 15);
}

TEST(GraphicsStartUp, AFailedDisplayStopsTheFirstDrawingOperationWithStatusOne) {
  for (const Operation& op : DrawingOperations()) {
    SCOPED_TRACE(op.name);
    TestPlatform tp;
    tp.display.fails = true;
    Graphics& g = tp.platform.graphics;
    bool reached = false;
    bool wentOn = false;
    // A value the output can't have by itself. Reading "" afterwards then shows both that the
    // assignment was reached and that nothing had been printed by that time.
    std::string outBeforeDrawing = "?";
    const int status = tp.Run([&] {
      g.InitGraph();
      // These calls touch only settings, so they must work with no display: the failure is held
      // back until something has to be drawn.
      g.SetColor(4);
      g.SetFillStyle(2);
      EXPECT_EQ(g.GetMaxX(), 639);
      EXPECT_EQ(g.GetMaxY(), 479);
      g.MoveTo(3, 3);
      EXPECT_EQ(g.GetColor(), 4);
      reached = true;
      outBeforeDrawing = tp.text.out.str();
      op.run(g);
      // Stays false only if the operation leaves the function without returning, which is how a
      // stop inside Run shows.
      wentOn = true;
    });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(reached);
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(outBeforeDrawing, "");
    // The message goes to the text output, while the error output stays empty, unlike a run-time
    // error, whose line goes to the error output.
    ExpectOneLine(tp.text.out.str());
    EXPECT_EQ(tp.text.err.str(), "");
    EXPECT_FALSE(g.InGraphicsMode());
  }
}

TEST(GraphicsStartUp, DrawingAfterRestoreCrtModeStopsWithStatusOne) {
  for (const Operation& op : DrawingOperations()) {
    SCOPED_TRACE(op.name);
    TestPlatform tp;
    Graphics& g = tp.platform.graphics;
    bool wentOn = false;
    const int status = tp.Run([&] {
      g.InitGraph();
      // Draws successfully once, so that the later stop comes from leaving graphics mode and not
      // from a display that never worked.
      g.PutPixel(1, 1, 3);
      g.RestoreCrtMode();
      EXPECT_FALSE(g.InGraphicsMode());
      EXPECT_EQ(tp.display.opened, 1);
      EXPECT_EQ(tp.display.closed, 1);
      op.run(g);
      wentOn = true;
    });
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(wentOn);
    ExpectOneLine(tp.text.out.str());
  }
}

// ---- Pixels and colours ----

TEST_F(GraphicsTest, ColoursAreTakenModuloSixteen) {
  // Negative colours must wrap upwards, as keeping the low four bits does: -1 becomes 15 and -16
  // becomes 0. C++'s % would give -1 % 16 == -1. At the ends of the ints, kMin has its low four
  // bits clear and kMax has them set. Each case goes through all four ways of giving a colour,
  // since each has to reduce it.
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
    // A line whose ends coincide lights one pixel, which makes the drawing colour visible without
    // touching the pixel just tested.
    g.Line(11, 10, 11, 10);
    EXPECT_EQ(g.GetPixel(11, 10), c.taken);
    g.SetFillStyle(c.given);
    g.Bar(12, 10, 12, 10);
    EXPECT_EQ(g.GetPixel(12, 10), c.taken);
  }
}

TEST_F(GraphicsTest, OffTheScreenPixelsReadZeroAndAreNeverWritten) {
  g.SetFillStyle(9);
  g.Bar(0, 0, 639, 479);
  EXPECT_EQ(g.GetPixel(0, 0), 9);
  EXPECT_EQ(g.GetPixel(639, 479), 9);
  // A copy, not a reference, so that it keeps the screen as it was before the writes. The screen
  // is filled with 9 first, so a read that wrapped round to a real pixel would answer 9 instead of
  // 0, and a stray write of 3 would show.
  const auto before = frame.pixels;
  // Each edge is missed by exactly one pixel, both diagonal corners as well, and then by as much
  // as an int allows. (640, 0) matters most for a check that looks only at the index, as y * 640 +
  // x would make it the pixel (0, 1).
  const Pixel outside[] = {{-1, 0},    {640, 0},     {0, -1},      {0, 480},     {-1, -1},
                           {640, 480}, {kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, 0}};
  for (auto [x, y] : outside) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    EXPECT_EQ(g.GetPixel(x, y), 0);
    g.PutPixel(x, y, 3);
  }
  EXPECT_TRUE(frame.pixels == before);
}

// ---- Bars and rectangles ----

TEST_F(GraphicsTest, BarsAndRectanglesIncludeBothCornersInAnyOrder) {
  const Pixels block = Block(2, 3, 4, 5);
  // The frame round a 3 x 3 square: eight pixels, with (3, 4) in the middle left dark, which tells
  // Rectangle from Bar.
  const Pixels outline = Join({Row(2, 4, 3), Row(2, 4, 5), {{2, 4}, {4, 4}}});
  std::vector<Drawing> drawings;
  // The same two opposite corners in all four ways to give them: in order, both swapped, and each
  // axis swapped alone.
  const int corners[][4] = {{2, 3, 4, 5}, {4, 5, 2, 3}, {4, 3, 2, 5}, {2, 5, 4, 3}};
  for (const auto& c : corners) {
    const std::string at = std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
                           std::to_string(c[2]) + ", " + std::to_string(c[3]);
    drawings.push_back(
        {"Bar(" + at + ")", [c](Graphics& gr) { gr.Bar(c[0], c[1], c[2], c[3]); }, block});
    drawings.push_back({"Rectangle(" + at + ")",
                        [c](Graphics& gr) { gr.Rectangle(c[0], c[1], c[2], c[3]); }, outline});
  }
  drawings.push_back({"1x1 bar", [](Graphics& gr) { gr.Bar(7, 8, 7, 8); }, {{7, 8}}});
  drawings.push_back({"1x1 rectangle", [](Graphics& gr) { gr.Rectangle(7, 8, 7, 8); }, {{7, 8}}});
  drawings.push_back(
      {"1-wide rectangle", [](Graphics& gr) { gr.Rectangle(2, 4, 2, 1); }, Column(2, 1, 4)});
  drawings.push_back(
      {"1-high rectangle", [](Graphics& gr) { gr.Rectangle(4, 2, 1, 2); }, Row(1, 4, 2)});
  drawings.push_back(
      {"2x2 rectangle", [](Graphics& gr) { gr.Rectangle(1, 1, 2, 2); }, Block(1, 1, 2, 2)});
  ExpectDrawings(g, drawings);
}

TEST_F(GraphicsTest, BarUsesTheFillColourAndRectangleTheDrawingColour) {
  // Two different colours, neither of them the default 15, so that using the wrong one shows in
  // the window: the solid block must be 5 and the hollow one 6.
  g.SetColor(6);
  g.SetFillStyle(5);
  g.Bar(1, 1, 3, 3);
  g.Rectangle(10, 1, 12, 3);
  EXPECT_EQ(Window(frame, 0, 0, 14, 5),
            (std::vector<std::string>{"00000000000000", "05550000006660", "05550000006060",
                                      "05550000006660", "00000000000000"}));
}

TEST_F(GraphicsTest, BarsAndRectanglesAreClippedAtEachEdge) {
  // A side that lies off the screen must vanish, not be moved to the edge. For the rectangle from
  // 636 to 700 the pixel (639, 11) therefore stays dark, though (639, 10) and (639, 12) are lit by
  // the top and bottom sides. A bar, being solid, is simply cut down to its visible part.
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

// ---- Lines ----

TEST_F(GraphicsTest, LinesMatchHandWorkedPixelsEitherWayRound) {
  // Each pixel is the one nearest the ideal line along the shorter axis; no case has a tie.
  const struct {
    const char* name;
    int x1, y1, x2, y2;
    // Worked for the line as named. The same list serves for both directions, which can hold
    // because no ideal point falls halfway between two pixels, where rounding could depend on the
    // starting end.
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
    // Moves the middle of the line to the middle of the screen. For (-3, -1) to (4, 3) the middle
    // is (0, 1), so the offsets are 320 and 239 and the copy runs from (317, 238) to (324, 242).
    // Moving by whole pixels keeps the slope and the rounding, so the copy has the same shape as
    // the original.
    const int dx = 320 - (l[0] + l[2]) / 2;
    const int dy = 240 - (l[1] + l[3]) / 2;
    g.ClearViewPort();
    g.Line(l[0] + dx, l[1] + dy, l[2] + dx, l[3] + dy);
    const Pixels whole = Lit(frame);
    g.ClearViewPort();
    g.Line(l[0], l[1], l[2], l[3]);
    // Moves the copy's pixels back and drops those off the screen. This fails for a line that is
    // clipped by rounding its ends to the screen's edge and then redrawn, because the new ends can
    // give another slope and so other pixels.
    EXPECT_EQ(Lit(frame), MovedOnScreen(whole, -dx, -dy));
  }
}

TEST_F(GraphicsTest, LineToDrawsFromTheCurrentPointAndMovesItButLineDoesNot) {
  g.MoveTo(2, 2);
  EXPECT_EQ(Lit(frame), Pixels{});
  g.LineTo(5, 2);
  EXPECT_EQ(Lit(frame), Row(2, 5, 2));
  g.LineTo(5, 4);
  EXPECT_EQ(Lit(frame), Sorted(Join({Row(2, 5, 2), {{5, 3}, {5, 4}}})));
  // Drawn elsewhere on purpose: if Line moved the current point, the next LineTo would start from
  // (12, 10).
  g.Line(10, 10, 12, 10);
  g.LineTo(2, 6);  // still from (5, 4): y = 6 - 2/3 (x - 2)
  EXPECT_EQ(
      Lit(frame),
      Sorted(Join({Row(2, 5, 2), {{5, 3}, {5, 4}}, Row(10, 12, 10), {{4, 5}, {3, 5}, {2, 6}}})));
  // The current point may lie anywhere in the int range, and the line to the other end is longer
  // than an int can count. Only its two visible ends are checked here.
  g.MoveTo(kMin, 20);
  g.LineTo(kMax, 20);
  EXPECT_EQ(g.GetPixel(0, 20), 15);
  EXPECT_EQ(g.GetPixel(639, 20), 15);
}

// ---- Circles ----

TEST_F(GraphicsTest, CirclesOfRadiusZeroOneAndFiveMatchHandWorkedPixels) {
  // Radius 1: the pixels within half a pixel of distance 1, the four next to the centre (1)
  // and the four diagonal ones (1.41).
  const Pixels radiusOne = {{49, 59}, {50, 59}, {51, 59}, {49, 60},
                            {51, 60}, {49, 61}, {50, 61}, {51, 61}};
  // Radius 5, one quadrant as offsets from the centre: the nearest pixel to the circle along
  // the shorter axis, (5, 0) (5, 1) (5, 2) (4, 3) and their mirror images across the diagonal.
  const Pixel quadrant[] = {{5, 0}, {5, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 5}, {0, 5}};
  // Each offset is mirrored into four quadrants. Offsets on an axis come out twice, since 0 and -0
  // are the same, so the eight offsets give 32 entries but only 28 pixels: six times four, and two
  // times two.
  Pixels radiusFive;
  for (auto [dx, dy] : quadrant) {
    for (int sx : {1, -1}) {
      for (int sy : {1, -1}) {
        radiusFive.emplace_back(50 + sx * dx, 60 + sy * dy);
      }
    }
  }
  // Guards the hand-made list itself, before it is used to judge the circle.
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
  const Pixel stars[] = {{10, 10}, {11, 12}, {12, 10}, {0, 0}, {639, 479}, {300, 200}};
  for (auto [x, y] : stars) {
    // Runs from 1 to 15 and is never 0, so each star shows: x = 300 gives 1 and x = 639 gives 10.
    g.SetColor(x % 15 + 1);
    g.Circle(x, y, 1);
  }
  EXPECT_FALSE(frame.pixels == before);
  // Erasing draws the same circle in colour 0, which restores the screen only if both circles
  // light the same pixels and the stars lay on black. The bar and the text are out of their reach.
  // The first three stars overlap, which does no harm because a shared pixel is simply blackened
  // more than once.
  for (auto [x, y] : stars) {
    g.SetColor(0);
    g.Circle(x, y, 1);
  }
  EXPECT_TRUE(frame.pixels == before);
}

TEST_F(GraphicsTest, CirclesLieWithinHalfAPixelOfTheRadiusAreSymmetricAndClosed) {
  // Up to 239, the largest radius that fits whole round (320, 240): it reaches from y = 1 to y =
  // 479. A clipped ring would fail the checks for symmetry and closure below.
  for (int r : {2, 3, 4, 6, 7, 10, 16, 25, 33, 64, 100, 171, 239}) {
    SCOPED_TRACE(r);
    g.ClearViewPort();
    g.SetColor(11);
    g.Circle(320, 240, r);
    std::set<Pixel> ring;
    for (auto [x, y] : Lit(frame)) {
      EXPECT_EQ(frame.At(x, y), 11);
      // Kept as offsets from the centre, so that mirror images and distances can be read off
      // directly.
      ring.insert({x - 320, y - 240});
    }
    ASSERT_FALSE(ring.empty());
    for (auto [x, y] : ring) {
      SCOPED_TRACE(testing::Message() << "offset " << x << ", " << y);
      EXPECT_LT(std::abs(std::hypot(x, y) - r), 0.5);
      // Swapping the axes and negating each of them are enough: combined, they lead to all eight
      // mirror images, and each image is itself a member that gets checked.
      for (Pixel mirror : {Pixel{y, x}, Pixel{-x, y}, Pixel{x, -y}}) {
        EXPECT_TRUE(ring.contains(mirror)) << mirror.first << ", " << mirror.second;
      }
      // Counts the lit pixels among the eight around this one, leaving itself out. A pixel with
      // fewer than two would be the loose end of an arc.
      int neighbours = 0;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          neighbours += (dx != 0 || dy != 0) && ring.contains({x + dx, y + dy});
        }
      }
      EXPECT_GE(neighbours, 2);
    }
    // Closed: one connected ring.
    std::set<Pixel> reached = {*ring.begin()};
    // A flood fill from one pixel of the ring, stepping to any of the eight neighbours. If the
    // ring were in pieces, only the piece holding the first pixel would be reached and the sizes
    // would differ.
    std::vector<Pixel> todo = {*ring.begin()};
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const Pixel next{x + dx, y + dy};
          // insert answers true only the first time, so each pixel is queued once and the loop
          // ends.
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
  // Mixes circles cut by one or two edges with some that barely touch: centre -1 and radius 1
  // leaves only column 0, while centre (-9, 9) and radius 8 ends at x = -1 and shows nothing. The
  // largest radius, 150, still fits whole round the screen's centre, where the copy is drawn.
  const int circles[][3] = {{0, 0, 5},      {639, 479, 7},  {-3, 240, 10},     {320, -4, 50},
                            {700, 240, 70}, {320, 500, 30}, {-100, -100, 150}, {0, 479, 1},
                            {-1, 5, 1},     {640, 5, 1},    {5, 480, 1},       {638, 1, 8},
                            {-9, 9, 8}};
  for (const auto& c : circles) {
    SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << " radius " << c[2]);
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

// ---- Any ints ----

TEST_F(GraphicsTest, HugeAndNegativeCoordinatesAreClipped) {
  const Bytes image = {1, 0, 1, 0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0};  // 2x2, 15
  // The line through (kMax, kMax) and (kMin, kMin) is y = x, so it crosses the screen from (0, 0)
  // and leaves it at the bottom after 480 pixels.
  Pixels diagonal;
  for (int i = 0; i < 480; ++i) {
    diagonal.emplace_back(i, i);
  }
  // Several cases are exact near misses. Centre kMin and radius kMax end at x = -1, one column off
  // the screen. The line y = -1 - x has a negative y wherever x is on the screen. The huge circles
  // pass through 100, and over 240 pixels along the edge they bend by about 240 * 240 /
  // 4000000000, far below half a pixel. At kMax - 1 an image two wide still fits the ints, but the
  // column after its last does not.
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

// ---- Stored images ----

// A 1x1 image of colour 10 in an 11-byte record: header, four plane bytes, three filler bytes.
const Bytes kOnePixelRecord = {0, 0, 0, 0, 0x00, 0x80, 0x00, 0x80, 0xAA, 0xAA, 0xAA};

// 8 x 2, one byte per plane row:
//   1234567F
//   8000000C
const Bytes kEightWide = {7, 0, 1, 0, 0xAB, 0x67, 0x1F, 0x01, 0x00, 0x00, 0x01, 0x81};

// 9 x 2, two bytes per plane row:
//   9124800F6
//   30000000F
const Bytes kNineWide = {8,    0,    1,    0,    0xC1, 0x00, 0x21, 0x80, 0x11, 0x80,
                         0x89, 0x00, 0x80, 0x80, 0x80, 0x80, 0x00, 0x80, 0x00, 0x80};

TEST_F(GraphicsTest, PutImageDrawsHandMadeBlocksPixelByPixel) {
  // The bits past the width of the nine-wide image set, to show they draw nothing.
  Bytes nineWithStrayBits = kNineWide;
  // In the nine-wide image each plane row has two bytes and the second holds only pixel 8, in its
  // top bit. Starting one byte past the header and stepping by two reaches those second bytes,
  // where 0x7F sets the seven spare bits.
  for (std::size_t i = platform::kImageHeaderSize + 1; i < nineWithStrayBits.size(); i += 2) {
    nineWithStrayBits[i] |= 0x7F;
  }
  const struct {
    const char* name;
    Bytes image;
    std::vector<std::string> window;  // one pixel of background colour 9 around the image
  } cases[] = {
      {"one pixel, filler ignored", kOnePixelRecord, {"999", "9A9", "999"}},
      {"one pixel, low bits ignored", {0, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0x7F}, {"999", "959", "999"}},
      {"one black pixel", {0, 0, 0, 0, 0, 0, 0, 0}, {"999", "909", "999"}},
      {"eight wide", kEightWide, {"9999999999", "91234567F9", "98000000C9", "9999999999"}},
      {"nine wide",
       nineWithStrayBits,
       {"99999999999", "99124800F69", "930000000F9", "99999999999"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g.ClearViewPort();
    g.SetFillStyle(9);
    g.Bar(20, 30, 60, 50);
    g.PutImage(31, 41, c.image);
    // The whole bar round the image, and nothing lit beyond it.
    std::vector<std::string> bar(21, std::string(41, '9'));
    // A bar of 41 x 21 in colour 9 lights 861 pixels. Black pixels of the image are then taken
    // off: the eight-wide image has six, which leaves 855. Black must overwrite the bar, for a
    // stored image has no transparent colour.
    std::size_t lit = 41 * 21;
    for (std::size_t row = 0; row < c.window.size(); ++row) {
      // The image is put at (31, 41) and the window has one pixel of border, so its corner is (30,
      // 40), ten to the right and ten down from the bar's corner at (20, 30).
      bar[10 + row].replace(10, c.window[row].size(), c.window[row]);
      lit -= std::count(c.window[row].begin(), c.window[row].end(), '0');
    }
    EXPECT_EQ(Window(frame, 20, 30, 41, 21), bar);
    EXPECT_EQ(Lit(frame).size(), lit);
  }
}

TEST_F(GraphicsTest, GetImageWritesHeaderAndPlanesOnlyWithCornersInAnyOrder) {
  Paint(g, 30, 40, {"9124800F6", "30000000F"});
  const int corners[][4] = {{30, 40, 38, 41}, {38, 41, 30, 40}, {38, 40, 30, 41}, {30, 41, 38, 40}};
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]);
    // Ten bytes more than the image needs: 4 of header and 2 rows of 4 planes at 2 bytes make 20.
    // The 0xEE filling must survive after that.
    Bytes block(30, 0xEE);
    g.GetImage(c[0], c[1], c[2], c[3], block);
    Bytes expected = kNineWide;
    expected.resize(30, 0xEE);
    EXPECT_EQ(block, expected);
  }
  Paint(g, 5, 7, {"A"});
  Bytes record(11, 0xAA);
  g.GetImage(5, 7, 5, 7, record);
  EXPECT_EQ(record, kOnePixelRecord) << "the filler bytes are left alone";
}

TEST_F(GraphicsTest, GetImageStoresZeroForBitsPastTheWidthAndPixelsOffTheScreen) {
  g.Bar(0, 0, 639, 479);  // all 15
  const struct {
    // Corners given to GetImage, both included, so the width is x2 - x1 + 1.
    int x1, y1, x2, y2;
    // From x = -1 to 1 the first pixel is off the screen and the other two are 15, so each plane
    // byte is 011 in its top bits, 0x60. From (638, 479) to (640, 480) the first row has two
    // visible pixels, 0xC0, and the second row is wholly below the screen. The header still gives
    // the full size asked for.
    Bytes expected;
  } cases[] = {
      {0, 0, 8, 0, {8, 0, 0, 0, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80}},
      {100, 100, 104, 100, {4, 0, 0, 0, 0xF8, 0xF8, 0xF8, 0xF8}},
      {-1, 0, 1, 0, {2, 0, 0, 0, 0x60, 0x60, 0x60, 0x60}},
      {638, 479, 640, 480, {2, 0, 1, 0, 0xC0, 0xC0, 0xC0, 0xC0, 0, 0, 0, 0}},
      {-8, -1, -1, -1, {7, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2);
    // Filled with 0xEE so that bytes which ought to be stored as zero, but are skipped, show up.
    Bytes block(c.expected.size(), 0xEE);
    g.GetImage(c.x1, c.y1, c.x2, c.y2, block);
    EXPECT_EQ(block, c.expected);
  }
}

TEST_F(GraphicsTest, GetImageOfAHugeRectangleStaysWithinTheBlock) {
  g.Bar(0, 0, 639, 479);  // all 15
  // Wider than the header words can say: stored as far as they describe it, from x = 0, so
  // the first 640 pixels of the top row fill the block.
  Bytes block(84, 0xEE);
  // The widest a header word can say is 65535 + 1 pixels, which makes a plane row of 8192 bytes.
  // The 80 bytes after the header are therefore all within plane 0 of the first row, and at 8
  // pixels a byte they hold exactly the 640 visible pixels, all set in colour 15.
  g.GetImage(0, 0, kMax, 0, block);
  Bytes expected(84, 0xFF);
  expected[2] = expected[3] = 0;
  EXPECT_EQ(block, expected);

  Bytes offScreen(64, 0xEE);
  // Both sides are too large for the header, so both words are 0xFFFF. The block holds only the
  // start of the first row, which is far off the screen and reads as zero.
  g.GetImage(kMin, kMin, kMax, kMax, offScreen);
  expected.assign(64, 0);
  expected[0] = expected[1] = expected[2] = expected[3] = 0xFF;
  EXPECT_EQ(offScreen, expected);
}

TEST_F(GraphicsTest, GetImageIntoAShortBlockWritesOnlyWithinIt) {
  Paint(g, 30, 40, {"9124800F6", "30000000F"});
  // Cuts inside the header (0 to 3), just after it (4), after one plane byte (5), one byte short
  // of the first whole row (11) and one byte short of the whole image (19).
  for (std::size_t size : {0, 1, 2, 3, 4, 5, 11, 19}) {
    SCOPED_TRACE(size);
    Bytes block(size, 0xEE);  // exactly sized: the sanitizers catch a write past it
    g.GetImage(30, 40, 38, 41, block);
    // What is written must be the beginning of the full image, so a row that does not fit is still
    // stored up to the cut. PutImage treats short blocks differently and draws whole rows only.
    EXPECT_EQ(block, Bytes(kNineWide.begin(), kNineWide.begin() + static_cast<long>(size)));
  }
}

// The colour of a test pattern's pixel; every colour appears in any 4 x 4 square.
int Pattern(int x, int y) {
  // One step right adds 1 and one step down adds 4, so the square at (0, 0) counts from 0 to 15:
  // (3, 0) is 3, (0, 1) is 4 and (3, 3) is 15.
  return (x + 4 * y) % 16;
}

TEST_F(GraphicsTest, ImagesRoundTripInEveryColourAndWidth) {
  // Widths on both sides of each byte boundary up to 17, where the number of bytes in a plane row
  // changes: 8 pixels take one byte, 9 take two and 17 take three.
  for (int width : {1, 2, 7, 8, 9, 15, 16, 17, 19, 33}) {
    const int height = width == 19 ? 19 : 3;
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    g.ClearViewPort();
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        g.PutPixel(10 + x, 10 + y, Pattern(x, y));
      }
    }
    const auto before = frame.pixels;
    Bytes block(platform::ImageDataSize(width, height));
    // The corners are included, so the far one is 10 + width - 1.
    g.GetImage(10, 10, 9 + width, 9 + height, block);
    g.PutImage(400, 300, block);
    // The first copy goes well away from the original, so both can be compared while they are on
    // the screen. The second goes back to the old place on a cleared screen, where the whole
    // framebuffer must match and so nothing may be lit outside the image.
    EXPECT_EQ(Window(frame, 400, 300, width, height), Window(frame, 10, 10, width, height));
    g.ClearViewPort();
    g.PutImage(10, 10, block);
    EXPECT_TRUE(frame.pixels == before);
  }
}

TEST_F(GraphicsTest, PutImageIsClippedAtEachEdge) {
  constexpr int kWidth = 12;
  constexpr int kHeight = 10;
  std::vector<std::string> pattern;  // no colour 0, so that the image is exactly what is lit
  for (int y = 0; y < kHeight; ++y) {
    std::string row;
    for (int x = 0; x < kWidth; ++x) {
      // The remainder is 0 to 14 and the added 1 makes it 1 to 15. As 7 and 15 share no factor,
      // the 12 pixels of a row all differ, so an image shifted sideways by the clipping can't look
      // right.
      row += kHex[(x * 7 + y * 3) % 15 + 1];
    }
    pattern.push_back(row);
  }
  Paint(g, 0, 0, pattern);
  Bytes image(platform::ImageDataSize(kWidth, kHeight));
  g.GetImage(0, 0, kWidth - 1, kHeight - 1, image);

  // The image is 12 x 10. At x = 634 six columns remain and at y = 475 five rows; at x = -11 only
  // the last column is left, and at y = -9 only the last row.
  const Pixel places[] = {{-5, 100}, {634, 100}, {100, -4}, {100, 475},
                          {-5, -4},  {634, 475}, {-11, 0},  {0, -9}};
  for (auto [px, py] : places) {
    SCOPED_TRACE(testing::Message() << "at " << px << ", " << py);
    g.ClearViewPort();
    g.PutImage(px, py, image);
    std::vector<std::string> expected = pattern;
    Pixels inside;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (OnScreen(px + x, py + y)) {
          inside.emplace_back(px + x, py + y);
        } else {
          expected[y][x] = '.';
        }
      }
    }
    EXPECT_EQ(Window(frame, px, py, kWidth, kHeight), expected);
    EXPECT_EQ(Lit(frame), Sorted(inside));
  }
}

// A block of `size` bytes whose header claims width x height, its data all 0xFF (colour 15).
Bytes ClaimingBlock(std::size_t size, int width, int height) {
  Bytes block(size, 0xFF);
  // Two little-endian words holding width and height less one, so 65536 is stored as 0xFFFF and a
  // size of zero can't be expressed.
  const std::uint8_t header[] = {
      static_cast<std::uint8_t>((width - 1) & 0xFF), static_cast<std::uint8_t>((width - 1) >> 8),
      static_cast<std::uint8_t>((height - 1) & 0xFF), static_cast<std::uint8_t>((height - 1) >> 8)};
  // A block shorter than the header gets only as much of it as fits.
  std::copy_n(header, std::min(size, sizeof header), block.begin());
  return block;
}

TEST_F(GraphicsTest, PutImageDrawsOnlyTheWholeRowsTheBlockHolds) {
  // Each block is sized exactly, so that the sanitizers catch any read past its end.
  std::vector<Drawing> drawings;
  const struct {
    const char* name;
    // The lambdas below refer to these blocks in place, so each keeps its exact size and must live
    // until ExpectDrawings has run.
    Bytes block;
    Pixels expected;
  } cases[] = {
      // 18 wide: 3 bytes a plane row, 12 a row; 96 bytes of data hold 8 rows.
      {"18x18 in 100 bytes", ClaimingBlock(100, 18, 18), Block(50, 60, 67, 67)},
      {"18x18 in 99 bytes", ClaimingBlock(99, 18, 18), Block(50, 60, 67, 66)},
      {"18x18 in 16 bytes", ClaimingBlock(16, 18, 18), Block(50, 60, 67, 60)},
      {"18x18 in 15 bytes", ClaimingBlock(15, 18, 18), {}},
      {"1x2 in 11 bytes", ClaimingBlock(11, 1, 2), {{50, 60}}},
      {"65536x65536 in 10 bytes", ClaimingBlock(10, 65536, 65536), {}},
      {"header only", ClaimingBlock(4, 1, 1), {}},
      {"3 bytes", Bytes(3, 0xFF), {}},
      {"2 bytes", Bytes(2, 0xFF), {}},
      {"1 byte", Bytes(1, 0xFF), {}},
      {"no bytes", Bytes(), {}},
  };
  for (const auto& c : cases) {
    // Expected heights come from dividing the data by the bytes of a row: 95 / 12 is 7 for the
    // block of 99 bytes, and 12 / 12 is 1 for the block of 16. For 1x2 in 11 bytes, 7 / 4 leaves
    // one row.
    drawings.push_back({c.name, [&c](Graphics& gr) { gr.PutImage(50, 60, c.block); }, c.expected});
  }
  ExpectDrawings(g, drawings);
}

// ---- Against plain drawing, a pixel at a time ----

// The drawing operations said as plainly as they can be, each pixel set on its own, so that the
// faster ones can be held to them pixel for pixel and row for row.

void PlainPutImage(Framebuffer& frame, int x, int y, std::span<const std::uint8_t> image) {
  // Without a whole header there is no size to read, so nothing is drawn.
  if (image.size() < platform::kImageHeaderSize) {
    return;
  }
  const std::size_t width = std::size_t{platform::ImageWidthWord(image)} + 1;
  const std::size_t height = std::size_t{platform::ImageHeightWord(image)} + 1;
  const std::size_t planeRow = platform::ImageBytesPerPlaneRow(width);
  const std::size_t rowBytes = 4 * planeRow;
  // The division rounds down, which drops a last row that is only partly there. Both the claimed
  // height and the data limit the count, so the reads below stay inside the image whatever its
  // header says.
  const std::size_t rows = std::min(height, (image.size() - platform::kImageHeaderSize) / rowBytes);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < width; ++col) {
      // Any int may be given as the position, so the column is added in 64 bits and the sum is
      // narrowed only once it is known to be on the screen.
      const std::int64_t px = std::int64_t{x} + static_cast<std::int64_t>(col);
      const std::int64_t py = std::int64_t{y} + static_cast<std::int64_t>(row);
      if (!OnScreen(px, py)) {
        continue;
      }
      std::uint8_t colour = 0;
      // Gathers one bit from each plane, plane 0 giving the lowest: top bits of 0, 1, 0, 1 make
      // binary 1010, colour 10. A row stores its four planes one after another, and within a byte
      // the leftmost pixel is the top bit.
      for (std::size_t plane = 0; plane < 4; ++plane) {
        const std::uint8_t byte =
            image[platform::kImageHeaderSize + row * rowBytes + plane * planeRow + col / 8];
        colour |= static_cast<std::uint8_t>(((byte >> (7 - col % 8)) & 1) << plane);
      }
      frame.Set(static_cast<int>(px), static_cast<int>(py), colour);
    }
  }
}

// Writes through Set and not into the pixels directly, since the comparison also needs the row
// versions that go with a write.
void PlainPlot(Framebuffer& frame, std::int64_t x, std::int64_t y, std::uint8_t colour) {
  if (OnScreen(x, y)) {
    frame.Set(static_cast<int>(x), static_cast<int>(y), colour);
  }
}

// Each side walked only where it can meet the screen, give or take a pixel, so that any ints
// are quick.
void PlainRectangle(Framebuffer& frame, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // Held in 64 bits because top + 1 and bottom - 1 below would overflow an int at the ends of the
  // range.
  const std::int64_t left = std::min(x1, x2);
  const std::int64_t right = std::max(x1, x2);
  const std::int64_t top = std::min(y1, y2);
  const std::int64_t bottom = std::max(y1, y2);
  // The top and bottom sides over the full width, corners included. With -1 and 640 as limits, the
  // widest rectangle costs 642 steps.
  for (std::int64_t x = std::max<std::int64_t>(left, -1); x <= std::min<std::int64_t>(right, 640);
       ++x) {
    PlainPlot(frame, x, top, colour);
    PlainPlot(frame, x, bottom, colour);
  }
  // The left and right sides without the corners drawn above. For a rectangle one or two rows high
  // the range is empty.
  for (std::int64_t y = std::max<std::int64_t>(top + 1, -1);
       y <= std::min<std::int64_t>(bottom - 1, 480); ++y) {
    PlainPlot(frame, left, y, colour);
    PlainPlot(frame, right, y, colour);
  }
}

void PlainBar(Framebuffer& frame, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // The limits of 480 and 640 bound the loops from above as well, so the counters can never run
  // past the largest int.
  for (std::int64_t y = std::max(std::min(y1, y2), -1); y <= std::min(std::max(y1, y2), 480); ++y) {
    for (std::int64_t x = std::max(std::min(x1, x2), -1); x <= std::min(std::max(x1, x2), 640);
         ++x) {
      PlainPlot(frame, x, y, colour);
    }
  }
}

// Random colours all over the screen, so that every pixel drawn shows.
void PaintNoise(Graphics& g, std::mt19937& random) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      g.PutPixel(x, y, static_cast<int>(random() % 16));
    }
  }
}

// Runs `draw` on the screen and `plain` on a copy of it as it was before. Answers how they
// differ, empty when they do not: in any pixel, or in the rows marked changed, which must be
// exactly the rows `plain` set pixels in, each newer than every version before. When `plain`
// sets none, the version stays.
std::string DifferenceFromPlain(Graphics& g, const std::function<void(Graphics&)>& draw,
                                const std::function<void(Framebuffer&)>& plain) {
  // Kept between calls, so the thousands of comparisons reuse two framebuffers on the heap instead
  // of allocating them each time. Both are overwritten at the start of each call, so nothing
  // carries over.
  static auto before = std::make_unique<Framebuffer>();
  static auto expected = std::make_unique<Framebuffer>();
  *before = g.Frame();
  *expected = g.Frame();
  // Works on the copy and draw on the real screen, so both start from the same pixels and
  // versions. The copies have to be taken before either runs.
  plain(*expected);
  draw(g);
  const Framebuffer& frame = g.Frame();
  // The comparison in the loop condition skips the search when the framebuffers agree. Otherwise
  // the first differing pixel from the top is reported.
  for (int y = 0; y < kScreenHeight && frame.pixels != expected->pixels; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (frame.At(x, y) != expected->At(x, y)) {
        return testing::PrintToString(Pixel{x, y}) + " is " + kHex[frame.At(x, y)] + ", not " +
               kHex[expected->At(x, y)];
      }
    }
  }
  bool anyRow = false;
  for (int y = 0; y < kScreenHeight; ++y) {
    // A row counts as drawn in when its version in the expected copy is newer than the whole
    // screen's version was before. This is why the plain routines must go through Set.
    const bool set = expected->rowVersion[y] > before->version;
    anyRow = anyRow || set;
    if (set && frame.rowVersion[y] <= before->version) {
      return "row " + std::to_string(y) + " was drawn in but is not marked changed";
    }
    // Stricter than in the other direction: the version of an untouched row must be exactly what
    // it was. A drawing that marks rows it only clipped away fails here.
    if (!set && frame.rowVersion[y] != before->rowVersion[y]) {
      return "row " + std::to_string(y) + " was not drawn in but is marked changed";
    }
  }
  // The row checks can't see this case, as they look only at the versions of single rows.
  if (!anyRow && frame.version != before->version) {
    return "nothing was drawn but the version moved";
  }
  return {};
}

// A stored image whose header claims width x height, of random bytes (bits past the width
// included), cut to `size` bytes when that is shorter.
Bytes RandomImage(std::mt19937& random, int width, int height, std::size_t size = SIZE_MAX) {
  // SIZE_MAX as the default leaves the full size, and any smaller value cuts the block. An exactly
  // sized vector lets the sanitizers catch a read past its end.
  Bytes image(std::min(size, platform::ImageDataSize(width, height)));
  for (std::uint8_t& byte : image) {
    byte = static_cast<std::uint8_t>(random());
  }
  const std::uint8_t header[] = {
      static_cast<std::uint8_t>((width - 1) & 0xFF), static_cast<std::uint8_t>((width - 1) >> 8),
      static_cast<std::uint8_t>((height - 1) & 0xFF), static_cast<std::uint8_t>((height - 1) >> 8)};
  // Written after the random bytes, over the first four of them, so that the size is the one asked
  // for while the planes stay random.
  std::copy_n(header, std::min(image.size(), sizeof header), image.begin());
  return image;
}

// Hands the same bytes and the same place to PutImage and to its plain counterpart; empty means
// that pixels and row marks agree.
std::string PutImageDifference(Graphics& g, int x, int y, const Bytes& image) {
  return DifferenceFromPlain(
      g, [&](Graphics& gr) { gr.PutImage(x, y, image); },
      [&](Framebuffer& f) { PlainPutImage(f, x, y, image); });
}

TEST_F(GraphicsTest, PutImageGivesThePlainPixelsAndRowsAtEachCutOfItsBytes) {
  // The seed is fixed, so a failure comes back on the next run. The cases share one screen and
  // draw over each other, which is harmless because each comparison starts from a fresh copy of
  // what is there.
  std::mt19937 random(1);
  PaintNoise(g, random);
  // Where the screen's edges cut a plane byte, and how the width ends one.
  const struct {
    const char* name;
    // An image 65536 wide at x = -65535 shows just its last column, at x = 0, which is the lowest
    // bit of byte 8191 in each plane row. The same width at kMin ends long before the screen and
    // must draw nothing.
    int width, height, x, y;
  } cases[] = {
      {"whole bytes on the screen", 16, 5, 40, 30},
      {"a stone, ending in three pixels of a byte", 19, 19, 201, 101},
      {"one pixel", 1, 1, 0, 0},
      {"seven wide", 7, 3, 10, 10},
      {"nine wide", 9, 3, 10, 10},
      {"the left edge in the first byte", 19, 4, -3, 10},
      {"the left edge at a byte's end", 19, 4, -8, 10},
      {"the left edge one past a byte", 19, 4, -9, 10},
      {"the right edge in the last byte", 19, 4, 630, 10},
      {"the right edge in a middle byte", 40, 4, 610, 10},
      {"both edges in one byte", 8, 2, -2, 10},
      {"the right edge cuts the only byte", 6, 2, 636, 10},
      {"wider than the screen, both edges cut", 700, 3, -3, 10},
      {"the screen's top left corner", 30, 30, -11, -7},
      {"the screen's bottom right corner", 30, 30, 625, 470},
      {"the whole screen and more", 650, 490, -5, -5},
      {"just off the left", 10, 10, -10, 10},
      {"just off the right", 10, 10, 640, 10},
      {"just off the top", 10, 10, 10, -10},
      {"just off the bottom", 10, 10, 10, 480},
      {"at the largest ints", 20, 20, kMax, kMax},
      {"at the smallest ints", 20, 20, kMin, kMin},
      {"the widest, from the smallest int", 65536, 2, kMin, 10},
      {"the widest, far to the left", 65536, 1, -65535, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes image = RandomImage(random, c.width, c.height);
    EXPECT_EQ(PutImageDifference(g, c.x, c.y, image), "");
  }
  // A block cut short, in and between rows: 19 wide is 3 bytes a plane row, 12 a row.
  for (std::size_t size : {0, 3, 4, 15, 16, 17, 27, 28, 40, 100, 232}) {
    SCOPED_TRACE(testing::Message() << "19 x 19 in " << size << " bytes");
    const Bytes image = RandomImage(random, 19, 19, size);  // exactly sized for the sanitizers
    // A row takes 12 bytes after the header's 4, so 15 bytes give no row, 16, 17 and 27 give one,
    // 28 gives two, and 232 is the whole image.
    EXPECT_EQ(PutImageDifference(g, 5, 6, image), "");
  }
}

TEST_F(GraphicsTest, PutImageGivesThePlainPixelsAndRowsForRandomImagesAndPlaces) {
  std::mt19937 random(2);
  PaintNoise(g, random);
  // The standard fixes the numbers mt19937 yields but not how uniform_int_distribution uses them,
  // so another standard library may try other cases from the same seed.
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Ends the loop after five differences, so that one fault does not print thousands of failures.
  int differing = 0;
  for (int i = 0; i < 3000 && differing < 5; ++i) {
    // Mostly the sizes of stones and glyphs; now and then one that crosses the whole screen.
    const bool big = i % 100 == 0;
    const int width = big ? between(600, 800) : between(1, 40);
    const int height = big ? between(400, 600) : between(1, 40);
    // Drawn in separate statements so that the order in which the random numbers are used is
    // fixed. The ranges run a little past the edges on both sides, so an image may lie wholly off
    // the screen by a pixel or two.
    int x = between(-width - 2, kScreenWidth + 1);
    int y = between(-height - 2, kScreenHeight + 1);
    // Replaces x by one within 50 of either end of the ints, where adding the width may overflow.
    // The divisors 97 and 89 differ, so x and y are usually extreme in different rounds and only
    // sometimes together.
    if (i % 97 == 0) {
      x = between(0, 1) != 0 ? kMax - between(0, 50) : kMin + between(0, 50);
    }
    if (i % 89 == 0) {
      y = between(0, 1) != 0 ? kMax - between(0, 50) : kMin + between(0, 50);
    }
    // Every so often cut short, anywhere from the header to the last byte.
    const std::size_t full = platform::ImageDataSize(width, height);
    const std::size_t size =
        i % 7 == 0 ? static_cast<std::size_t>(between(0, static_cast<int>(full) - 1)) : full;
    const Bytes image = RandomImage(random, width, height, size);
    const std::string difference = PutImageDifference(g, x, y, image);
    EXPECT_EQ(difference, "") << width << " x " << height << " at " << x << ", " << y << " in "
                              << size << " of " << full << " bytes";
    differing += !difference.empty();
  }
}

TEST_F(GraphicsTest, BarsAndRectanglesGiveThePlainPixelsAndRows) {
  std::mt19937 random(3);
  PaintNoise(g, random);
  // Bounds are 64-bit so that callers can do sums near the ends of the ints. They must still lie
  // within int themselves, or the cast would change the result.
  auto between = [&](std::int64_t low, std::int64_t high) {
    return static_cast<int>(std::uniform_int_distribution<std::int64_t>(low, high)(random));
  };
  // The rectangle, and the bar unless told: a bar over much of the screen takes a plain while.
  auto difference = [&](int x1, int y1, int x2, int y2, bool bar = true) {
    // One random colour for both, set as drawing and as fill colour, since Rectangle uses the
    // former and Bar the latter.
    const auto colour = static_cast<std::uint8_t>(between(0, 15));
    g.SetColor(colour);
    g.SetFillStyle(colour);
    std::string d;
    if (bar) {
      d = DifferenceFromPlain(
          g, [&](Graphics& gr) { gr.Bar(x1, y1, x2, y2); },
          [&](Framebuffer& f) { PlainBar(f, x1, y1, x2, y2, colour); });
    }
    // Two reports run together, so the result is empty only when neither shape differs.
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
    // One in eight falls near kMin, one in eight near kMax, and the rest lie from 30 before the
    // screen to 30 past it.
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
  for (int i = 0; i < 2000 && differing < 5; ++i) {
    const int x1 = coordinate(kScreenWidth);
    const int y1 = coordinate(kScreenHeight);
    // Half of them the size of a cell or so, the others from corner to corner anywhere.
    const bool near = between(0, 1) == 0;
    // Within 20 of x1 but never outside the ints: with x1 = kMin + 5 the lower bound would be kMin
    // - 15, which is computed in 64 bits and then raised to kMin.
    const int x2 = near ? between(std::max<std::int64_t>(std::int64_t{x1} - 20, kMin),
                                  std::min<std::int64_t>(std::int64_t{x1} + 20, kMax))
                        : coordinate(kScreenWidth);
    const int y2 = near ? between(std::max<std::int64_t>(std::int64_t{y1} - 20, kMin),
                                  std::min<std::int64_t>(std::int64_t{y1} + 20, kMax))
                        : coordinate(kScreenHeight);
    // Small bars are always compared; of the large ones, only those in every twentieth round.
    const std::string d = difference(x1, y1, x2, y2, near || i % 20 == 0);
    EXPECT_EQ(d, "") << x1 << ", " << y1 << ", " << x2 << ", " << y2;
    differing += !d.empty();
  }
}

// ---- Text ----

TEST_F(GraphicsTest, OutTextXYDrawsOnlyTheGlyphsSetPixelsInTheDrawingColour) {
  // Mixes letters, digits, punctuation and spaces, and ends with a code above 127, whose glyph is
  // blank and so must leave its cell untouched.
  const std::string text = "Tolvo 2:9 \xDB";
  const int width = 8 * static_cast<int>(text.size());
  g.SetFillStyle(9);
  // The background reaches two pixels beyond the text on each side. Being non-zero, it shows
  // whether the clear bits of a glyph leave what is under them alone.
  g.Bar(18, 28, 20 + width + 1, 39);
  g.SetColor(12);
  g.OutTextXY(20, 30, text);
  std::vector<std::string> expected;
  for (int y = 28; y <= 39; ++y) {
    std::string row;
    for (int x = 18; x <= 20 + width + 1; ++x) {
      const bool inText = x >= 20 && x < 20 + width && y >= 30 && y < 38;
      // The character is (x - 20) / 8 and its column the remainder: x = 31 is column 3 of the
      // second character. inText is tested first, so the index stays inside the text.
      row += inText && GlyphBit(text[(x - 20) / 8], y - 30, (x - 20) % 8) ? 'C' : '9';
    }
    expected.push_back(row);
  }
  EXPECT_EQ(Window(frame, 18, 28, width + 4, 12), expected);
  // Text and background are both non-zero, so the lit area must be exactly the bar: no black pixel
  // inside it, nothing lit outside.
  EXPECT_EQ(Lit(frame), Block(18, 28, 20 + width + 1, 39)) << "drawn outside the text";
}

TEST_F(GraphicsTest, OutTextXYIsClippedAtEachEdge) {
  const struct {
    int x, y;
    const char* text;
  } cases[] = {
      {-3, -2, "AB"}, {634, 476, "XY"},     {-20, 5, "ABCD"},   {630, 100, "WXYZ"},
      {5, 475, "Mg"}, {kMax - 3, 10, "AB"}, {kMin, kMin, "AB"}, {kMax, kMax, "AB"},
  };
  std::vector<Drawing> drawings;
  for (const auto& c : cases) {
    drawings.push_back(
        {testing::PrintToString(c.x) + ", " + testing::PrintToString(c.y) + ", \"" + c.text + "\"",
         [&c](Graphics& gr) { gr.OutTextXY(c.x, c.y, c.text); }, GlyphPixels(c.x, c.y, c.text)});
  }
  ExpectDrawings(g, drawings);
}

// ---- The run-time error stop ----

// The expected top-left window after `lines` were written as text lines over colour 4.
std::vector<std::string> TextLinesWindow(const std::vector<std::string>& lines, int width,
                                         int height) {
  // Starts as untouched background, and only the cells under characters are changed below. Past
  // the end of a line, colour 4 therefore stays.
  std::vector<std::string> window(height, std::string(width, '4'));
  for (std::size_t line = 0; line < lines.size(); ++line) {
    for (std::size_t i = 0; i < lines[line].size(); ++i) {
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          const std::size_t y = line * 8 + row;
          const std::size_t x = i * 8 + col;
          // The window may be smaller than the text, so whatever falls outside it is dropped.
          if (y < window.size() && x < window[y].size()) {
            // Clear glyph bits turn black here, unlike in OutTextXY, which leaves them as they
            // were.
            window[y][x] = GlyphBit(lines[line][i], row, col) ? 'F' : '0';
          }
        }
      }
    }
  }
  return window;
}

TEST(GraphicsRuntimeError, WithGraphicsOnTheLineIsAlsoDrawnWhiteOnBlackCells) {
  TestPlatform tp;
  Graphics& g = tp.platform.graphics;
  const int status = tp.Run([&] {
    g.InitGraph();
    g.SetFillStyle(4);
    // Fills the screen with a colour that is neither black nor white, so both the ink and the
    // black cells behind it can be told from what was there.
    g.Bar(0, 0, 639, 479);
    tp.platform.RuntimeError(2, "Somewhere");
  });
  EXPECT_EQ(status, 2);
  const std::string line = "Runtime error 2 at Somewhere.";
  EXPECT_EQ(tp.text.err.str(), line + "\n");
  EXPECT_EQ(tp.text.out.str(), "");
  const int width = 8 * static_cast<int>(line.size()) + 8;
  EXPECT_EQ(Window(g.Frame(), 0, 0, width, 12), TextLinesWindow({line}, width, 12));
}

TEST(GraphicsRuntimeError, WithGraphicsOffOnlyTheTextScreenHasTheLine) {
  const struct {
    const char* name;
    // Makes the display fail to open. As nothing is drawn before the error, that failure is still
    // waiting when RuntimeError runs; it must neither change the status from 2 to 1 nor add its
    // own message to the output.
    bool fails;
    bool restore;
  } cases[] = {
      {"never started", false, false},
      {"back in text mode", false, true},
      {"display failed", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform tp;
    tp.display.fails = c.fails;
    Graphics& g = tp.platform.graphics;
    // A copy of the pixels, taken before anything runs, so the check at the end covers InitGraph
    // and RestoreCrtMode as well as the error itself.
    const auto before = g.Frame().pixels;
    const int status = tp.Run([&] {
      if (c.fails || c.restore) {
        g.InitGraph();
      }
      if (c.restore) {
        g.RestoreCrtMode();
      }
      tp.platform.RuntimeError(2, "Somewhere");
    });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(tp.text.err.str(), "Runtime error 2 at Somewhere.\n");
    EXPECT_EQ(tp.text.out.str(), "");
    EXPECT_TRUE(g.Frame().pixels == before);
  }
}

TEST_F(GraphicsTest, TextLinesGoEachBelowTheLast) {
  g.SetFillStyle(4);
  g.Bar(0, 0, 639, 479);
  // Lines start at the top left and are 8 pixels high, so "AB" takes rows 0 to 7 and "C" rows 8 to
  // 15. The second is shorter, which shows that only its own cell is blackened; the rest of its
  // row and rows 16 to 19 keep colour 4.
  g.WriteTextLine("AB");
  g.WriteTextLine("C");
  EXPECT_EQ(Window(frame, 0, 0, 24, 20), TextLinesWindow({"AB", "C"}, 24, 20));
}

}  // namespace
