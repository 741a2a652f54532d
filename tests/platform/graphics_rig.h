#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/font8x8.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "support/test_platform.h"

// What the graphics tests share: pixels in lists, windows of the screen in hex digits, tables of
// drawings and the pixels they light, a screen just started, and the holding of drawing to the
// same drawing done a pixel at a time.
namespace platform::graphics_rig {

using testing_support::TestPlatform;

using Pixel = std::pair<int, int>;  // x, y
using Pixels = std::vector<Pixel>;
using Bytes = std::vector<std::uint8_t>;

inline constexpr int kMin = std::numeric_limits<int>::min();
inline constexpr int kMax = std::numeric_limits<int>::max();

inline bool OnScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight;
}

// Row by row from the top, the order Lit gives.
inline bool Before(const Pixel& a, const Pixel& b) {
  return a.second != b.second ? a.second < b.second : a.first < b.first;
}

inline Pixels Sorted(Pixels pixels) {
  std::sort(pixels.begin(), pixels.end(), Before);
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  return pixels;
}

// The lit (non-zero) pixels of the whole screen, sorted.
inline Pixels Lit(const Framebuffer& frame) {
  Pixels lit;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    if (frame.pixels[i] != 0) {
      lit.emplace_back(static_cast<int>(i % kScreenWidth), static_cast<int>(i / kScreenWidth));
    }
  }
  return lit;
}

inline Pixels Join(std::initializer_list<Pixels> parts) {
  Pixels all;
  for (const Pixels& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

inline Pixels Block(int x1, int y1, int x2, int y2) {
  Pixels block;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      block.emplace_back(x, y);
    }
  }
  return block;
}
inline Pixels Row(int x1, int x2, int y) {
  return Block(x1, y, x2, y);
}
inline Pixels Column(int x, int y1, int y2) {
  return Block(x, y1, x, y2);
}

// `pixels` moved by (dx, dy), keeping those that land on the screen.
inline Pixels MovedOnScreen(const Pixels& pixels, int dx, int dy) {
  Pixels moved;
  for (auto [x, y] : pixels) {
    if (OnScreen(x + dx, y + dy)) {
      moved.emplace_back(x + dx, y + dy);
    }
  }
  return Sorted(moved);
}

inline constexpr char kHex[] = "0123456789ABCDEF";

// The colours of a window as one hex digit per pixel, a string per row; '.' off the screen.
inline std::vector<std::string> Window(const Framebuffer& frame, int left, int top, int width,
                                       int height) {
  std::vector<std::string> rows;
  for (int y = top; y < top + height; ++y) {
    std::string row;
    for (int x = left; x < left + width; ++x) {
      row += OnScreen(x, y) ? kHex[frame.At(x, y)] : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

inline bool GlyphBit(char c, int row, int col) {
  return (platform::Font8x8(static_cast<std::uint8_t>(c))[row] >> (7 - col)) & 1;
}

// One way of drawing and the pixels it must light, on a cleared screen in colour 15.
struct Drawing {
  std::string name;
  std::function<void(Graphics&)> draw;
  Pixels expected;
};

inline void ExpectDrawings(Graphics& g, const std::vector<Drawing>& drawings) {
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.name);
    g.ClearViewPort();
    g.SetColor(15);
    g.SetFillStyle(15);
    d.draw(g);
    EXPECT_EQ(Lit(g.Frame()), Sorted(d.expected));
  }
}

class GraphicsTest : public testing::Test {
 protected:
  void SetUp() override { g.InitGraph(); }

  TestPlatform tp;
  Graphics& g = tp.platform.graphics;
  const Framebuffer& frame = g.Frame();
};

// ---- Against plain drawing, a pixel at a time ----

// The drawing operations said as plainly as they can be, each pixel set on its own, so that the
// faster ones can be held to them pixel for pixel and row for row.

// Random colours all over the screen, so that every pixel drawn shows.
inline void PaintNoise(Graphics& g, std::mt19937& random) {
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
inline std::string DifferenceFromPlain(Graphics& g, const std::function<void(Graphics&)>& draw,
                                       const std::function<void(Framebuffer&)>& plain) {
  static auto before = std::make_unique<Framebuffer>();
  static auto expected = std::make_unique<Framebuffer>();
  *before = g.Frame();
  *expected = g.Frame();
  plain(*expected);
  draw(g);
  const Framebuffer& frame = g.Frame();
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
    const bool set = expected->rowVersion[y] > before->version;
    anyRow = anyRow || set;
    if (set && frame.rowVersion[y] <= before->version) {
      return "row " + std::to_string(y) + " was drawn in but is not marked changed";
    }
    if (!set && frame.rowVersion[y] != before->rowVersion[y]) {
      return "row " + std::to_string(y) + " was not drawn in but is marked changed";
    }
  }
  if (!anyRow && frame.version != before->version) {
    return "nothing was drawn but the version moved";
  }
  return {};
}

}  // namespace platform::graphics_rig
