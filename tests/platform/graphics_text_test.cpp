/*
 * Holds OutTextXY to the font, bit by bit. One text is drawn well inside a coloured bar and
 * compared as a window of hex digits, which shows the background between the strokes; the others
 * hang over the edges or lie far off, and ExpectDrawings compares their lit pixels with those
 * GlyphPixels works out.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics_rig.h"

namespace platform::graphics_rig {
namespace {

// ---- Text ----

// The pixels the font sets for `text` with its top-left corner at (x, y), on the screen.
Pixels GlyphPixels(std::int64_t x, std::int64_t y, std::string_view text) {
  Pixels pixels;
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        // Summed in 64 bits: from x = kMax - 3 the second character starts beyond the largest int.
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

TEST_F(GraphicsTest, OutTextXYDrawsOnlyTheGlyphsSetPixelsInTheDrawingColour) {
  const std::string text = "Tolvo 2:9 \xDB";
  const int width = 8 * static_cast<int>(text.size());
  g.SetFillStyle(9);
  // Leaves a margin of two pixels round the text, so that strokes outside their cells would show.
  g.Bar(18, 28, 20 + width + 1, 39);
  g.SetColor(12);
  g.OutTextXY(20, 30, text);
  std::vector<std::string> expected;
  for (int y = 28; y <= 39; ++y) {
    std::string row;
    for (int x = 18; x <= 20 + width + 1; ++x) {
      const bool inText = x >= 20 && x < 20 + width && y >= 30 && y < 38;
      // inText comes first, so GlyphBit is asked only for rows and columns 0..7.
      row += inText && GlyphBit(text[(x - 20) / 8], y - 30, (x - 20) % 8) ? 'C' : '9';
    }
    expected.push_back(row);
  }
  EXPECT_EQ(Window(frame, 18, 28, width + 4, 12), expected);
  EXPECT_EQ(Lit(frame), Block(18, 28, 20 + width + 1, 39)) << "drawn outside the text";
}

TEST_F(GraphicsTest, OutTextXYIsClippedAtEachEdge) {
  // At (634, 476) only the first 6 columns and 4 rows of X are left on the screen.
  const struct {
    int x, y;
    const char* text;
  } cases[] = {
      {-3, -2, "AB"}, {634, 476, "XY"},     {-20, 5, "ABCD"},   {630, 100, "WXYZ"},
      {5, 475, "Mg"}, {kMax - 3, 10, "AB"}, {kMin, kMin, "AB"}, {kMax, kMax, "AB"},
  };
  std::vector<Drawing> drawings;
  for (const auto& c : cases) {
    // The lambda refers to an element of cases, which must outlive the ExpectDrawings call.
    drawings.push_back(
        {testing::PrintToString(c.x) + ", " + testing::PrintToString(c.y) + ", \"" + c.text + "\"",
         [&c](Graphics& gr) { gr.OutTextXY(c.x, c.y, c.text); }, GlyphPixels(c.x, c.y, c.text)});
  }
  ExpectDrawings(g, drawings);
}

}  // namespace
}  // namespace platform::graphics_rig
