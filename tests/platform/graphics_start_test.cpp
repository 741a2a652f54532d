/*
 * Follows the graphics screen from InitGraph to the end of a run. Programs run inside
 * TestPlatform's Run, which returns their exit status, and flags set around a call show whether
 * control came back from it. A display that fails is not reported by InitGraph but by the first
 * operation that needs the screen, and drawing after RestoreCrtMode is stopped with the same
 * status. The run-time error tests compare the screen with character cells built from the font.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "graphics_rig.h"
#include "support/test_platform.h"

namespace platform::graphics_rig {
namespace {

// ---- Start-up and the deferred failure ----

struct Operation {
  const char* name;
  std::function<void(Graphics&)> run;
};

// GetPixel and GetImage belong here too: reading the screen needs graphics as much as drawing
// does. SetColor, SetFillStyle and MoveTo do not, since they must still work when the display has
// failed.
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
         const Bytes image = {0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80};
         g.PutImage(1, 1, image);
       }},
      {"GetImage",
       [](Graphics& g) {
         Bytes block(8);
         g.GetImage(1, 1, 1, 1, block);
       }},
      {"OutTextXY", [](Graphics& g) { g.OutTextXY(1, 1, "A"); }},
  };
}

void ExpectOneLine(const std::string& out) {
  // The wording is left open: exactly one newline, and something besides it.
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
  // Moves the settings off their starting values, so that the second InitGraph has something to
  // put back.
  g.SetColor(3);
  g.SetFillStyle(4);
  g.Bar(0, 0, 639, 479);
  g.MoveTo(100, 100);

  g.InitGraph();
  EXPECT_EQ(Lit(g.Frame()), Pixels{});
  EXPECT_EQ(g.GetColor(), 15);
  // No fill style has been set since InitGraph, so this pixel shows the fill colour it left.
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
    // Not empty at first, so that the later check for an empty string also proves the assignment
    // was reached.
    std::string outBeforeDrawing = "?";
    const int status = tp.Run([&] {
      g.InitGraph();
      g.SetColor(4);
      g.SetFillStyle(2);
      EXPECT_EQ(g.GetMaxX(), 639);
      EXPECT_EQ(g.GetMaxY(), 479);
      g.MoveTo(3, 3);
      EXPECT_EQ(g.GetColor(), 4);
      reached = true;
      outBeforeDrawing = tp.text.out.str();
      // The stop comes out of this call: control leaves the lambda and Run returns 1, so wentOn
      // stays false.
      op.run(g);
      wentOn = true;
    });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(reached);
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(outBeforeDrawing, "");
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

// ---- The run-time error stop ----

// The expected top-left window after `lines` were written as text lines over colour 4.
std::vector<std::string> TextLinesWindow(const std::vector<std::string>& lines, int width,
                                         int height) {
  // The fill stays wherever no character cell covers it; inside a cell each pixel becomes F or 0,
  // because the cell's background is drawn too.
  std::vector<std::string> window(height, std::string(width, '4'));
  for (std::size_t line = 0; line < lines.size(); ++line) {
    for (std::size_t i = 0; i < lines[line].size(); ++i) {
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          // Row 3, column 5 of the third character in the second line gives y = 1 * 8 + 3 = 11 and
          // x = 2 * 8 + 5 = 21.
          const std::size_t y = line * 8 + row;
          const std::size_t x = i * 8 + col;
          if (y < window.size() && x < window[y].size()) {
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
    g.Bar(0, 0, 639, 479);
    tp.platform.RuntimeError(2, "Somewhere");
  });
  EXPECT_EQ(status, 2);
  const std::string line = "Runtime error 2 at Somewhere.";
  EXPECT_EQ(tp.text.err.str(), line + "\n");
  EXPECT_EQ(tp.text.out.str(), "");
  // The 29 characters take 232 columns; 8 more columns, and the 4 rows below the text, show that
  // nothing is drawn past it.
  const int width = 8 * static_cast<int>(line.size()) + 8;
  EXPECT_EQ(Window(g.Frame(), 0, 0, width, 12), TextLinesWindow({line}, width, 12));
}

TEST(GraphicsRuntimeError, WithGraphicsOffOnlyTheTextScreenHasTheLine) {
  const struct {
    const char* name;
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
    // Copied before InitGraph, so a cleared screen must equal a fresh one and the error must light
    // nothing.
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
  g.WriteTextLine("AB");
  g.WriteTextLine("C");
  // The window is three cells wide and 20 rows high: the two cells after C and the last four rows
  // must keep colour 4, so a short line is not padded.
  EXPECT_EQ(Window(frame, 0, 0, 24, 20), TextLinesWindow({"AB", "C"}, 24, 20));
}

}  // namespace
}  // namespace platform::graphics_rig
