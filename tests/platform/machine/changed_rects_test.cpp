/*
 * Checks the two steps that turn a changed frame into the rectangles a backend has to copy.
 * ChangedRects compares the parts of the frame marked as changed with the picture last shown,
 * returns tight rectangles within tiles, and brings that picture up to date. JoinRects then merges
 * rectangles in place where the one around both adds few enough pixels. Random frames use fixed
 * seeds, so a failing round comes back on the next run.
 */
#include "platform/machine/changed_rects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using platform::Framebuffer;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::machine::ChangedRects;
using platform::machine::JoinRects;
using platform::machine::kChangeTileHeight;
using platform::machine::kChangeTileWidth;
using platform::machine::PixelRect;
using platform::machine::ShownPixels;

// Copies the rectangles from `frame` into `picture`, as a backend shows them.
void Apply(const std::vector<PixelRect>& rects, const Framebuffer& frame, ShownPixels& picture) {
  // Pixels lie row by row, and x + w and y + h are one past the last column and row.
  for (const PixelRect& r : rects) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) {
        picture[y * kScreenWidth + x] = frame.At(x, y);
      }
    }
  }
}

// ChangedRects itself updates shown, while window changes only through the rectangles it returned.
// Comparing both with the frame tells a wrong rectangle from a wrong record of what was shown.
TEST(ChangedRects, FindEveryChangeInRectanglesInsideOneTileEach) {
  std::mt19937 random(17);
  Framebuffer frame;
  ShownPixels shown = frame.pixels;
  ShownPixels window = frame.pixels;
  std::vector<PixelRect> rects;
  for (int round = 0; round < 200; ++round) {
    // Scattered pixels, now and then a bar, and writes of a pixel's own colour.
    const int changes = static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      const int x = static_cast<int>(random() % kScreenWidth);
      const int y = static_cast<int>(random() % kScreenHeight);
      const auto colour = static_cast<std::uint8_t>(random() % 16);
      if (random() % 10 == 0) {
        // Right and bottom are the last column and row inside the bar, hence the + 1 in the fill.
        // A bar from x = 600 stops at 639 however wide it was drawn.
        const int right = std::min(kScreenWidth - 1, x + static_cast<int>(random() % 100));
        const int bottom = std::min(kScreenHeight - 1, y + static_cast<int>(random() % 30));
        for (int row = y; row <= bottom; ++row) {
          std::fill_n(frame.pixels.begin() + row * kScreenWidth + x, right - x + 1, colour);
        }
        // The fill writes to the pixels directly, past Set, so the frame must be told which rows
        // and columns changed, or ChangedRects would not look there.
        frame.Changed(y, bottom, x, right);
      } else {
        frame.Set(x, y, colour);
      }
    }
    ChangedRects(frame, shown, rects);
    Apply(rects, frame, window);
    ASSERT_EQ(window, frame.pixels) << "round " << round;
    ASSERT_EQ(shown, frame.pixels) << "round " << round;
    for (const PixelRect& r : rects) {
      // The last pixel is at x + w - 1; without the - 1, a rectangle ending on a tile's edge would
      // count as reaching into the next tile.
      EXPECT_EQ(r.x / kChangeTileWidth, (r.x + r.w - 1) / kChangeTileWidth);
      EXPECT_EQ(r.y / kChangeTileHeight, (r.y + r.h - 1) / kChangeTileHeight);
    }
  }
}

TEST(ChangedRects, AreTightAroundTheChangesAndSkipWhatWasWrittenUnchanged) {
  struct Case {
    const char* what;
    std::vector<std::array<int, 2>> pixels;  // set to colour 9
    std::vector<PixelRect> rects;
  };
  // The star's pixels span columns 20 to 22 and rows 10 to 12, giving one 3 x 3 rectangle that
  // takes in its unset centre. Pixels 15,7 and 16,8 touch at a corner but lie in different tiles,
  // so they stay two rectangles.
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"one pixel", {{100, 50}}, {{100, 50, 1, 1}}},
      {"a star of three rows", {{21, 10}, {20, 11}, {22, 11}, {21, 12}}, {{20, 10, 3, 3}}},
      {"across two tiles", {{15, 7}, {16, 8}}, {{15, 7, 1, 1}, {16, 8, 1, 1}}},
      {"far apart in one row", {{0, 0}, {639, 0}}, {{0, 0, 1, 1}, {639, 0, 1, 1}}},
      {"the last pixel", {{639, 479}}, {{639, 479, 1, 1}}},
  };
  for (const Case& c : cases) {
    Framebuffer frame;
    ShownPixels shown = frame.pixels;
    // A row written with the colours it had: newer, yet nothing to show.
    frame.Set(300, 300, 0);
    for (const auto& p : c.pixels) {
      frame.Set(p[0], p[1], 9);
    }
    std::vector<PixelRect> rects;
    ChangedRects(frame, shown, rects);
    ASSERT_EQ(rects.size(), c.rects.size()) << c.what;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].x, c.rects[i].x) << c.what;
      EXPECT_EQ(rects[i].y, c.rects[i].y) << c.what;
      EXPECT_EQ(rects[i].w, c.rects[i].w) << c.what;
      EXPECT_EQ(rects[i].h, c.rects[i].h) << c.what;
    }
    // What was taken is not looked at again.
    frame.pixels[5] = 9;
    // The pixel was written without Set or Changed, so the frame does not count as newer and the
    // difference goes unseen. The call must also clear the rectangles left from the first one.
    ChangedRects(frame, shown, rects);
    EXPECT_TRUE(rects.empty()) << c.what;
  }
}

TEST(JoinRects, JoinOnlyWhereLittleIsAddedAndCoverEveryPixel) {
  struct Case {
    const char* what;
    std::vector<PixelRect> rects;
    std::vector<PixelRect> joined;
  };
  // Joined where the rectangle around both adds at most 100 pixels.
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"side by side", {{0, 0, 16, 8}, {16, 0, 16, 8}}, {{0, 0, 32, 8}}},
      {"one above another", {{40, 0, 10, 8}, {40, 8, 10, 8}}, {{40, 0, 10, 16}}},
      {"a small gap", {{0, 0, 5, 5}, {15, 0, 5, 5}}, {{0, 0, 20, 5}}},
      {"far apart", {{0, 0, 5, 5}, {600, 400, 5, 5}}, {{0, 0, 5, 5}, {600, 400, 5, 5}}},
      {"one inside another", {{10, 10, 50, 50}, {20, 20, 3, 3}}, {{10, 10, 50, 50}}},
      // The second and third are apart; once the fourth has joined the third, the rectangle
      // around them reaches the second.
      {"a join that brings another in",
       {{0, 0, 8, 8}, {100, 100, 8, 8}, {100, 0, 8, 8}, {100, 8, 8, 92}},
       {{0, 0, 8, 8}, {100, 0, 8, 108}}},
  };
  for (const Case& c : cases) {
    std::vector<PixelRect> rects = c.rects;
    // The small gap joins because 20 x 5 = 100 pixels replace 25 + 25, which adds 50. In the last
    // case the second and third alone would add 8 x 108 - 128 = 736 and stay apart, until the
    // fourth fills the space between them.
    JoinRects(rects, 100);
    EXPECT_EQ(rects, c.joined) << c.what;
  }
}

TEST(JoinRects, ScatteredStarsStayApartAndAWholeScreenOfTilesBecomesOne) {
  std::mt19937 random(11);
  Framebuffer frame;
  ShownPixels shown = frame.pixels;
  std::vector<PixelRect> rects;
  // 76 dots of 3 x 3, as the pause screen's stars.
  for (int i = 0; i < 76; ++i) {
    // Keeping 3 pixels clear of the right and bottom edges lets the whole 3 x 3 dot fit on the
    // screen.
    const int x = static_cast<int>(random() % (kScreenWidth - 3));
    const int y = static_cast<int>(random() % (kScreenHeight - 3));
    for (int k = 0; k < 9; ++k) {
      frame.Set(x + k % 3, y + k / 3, 11);
    }
  }
  ChangedRects(frame, shown, rects);
  // JoinRects overwrites its list, so the tile rectangles are kept for the comparisons below.
  const std::vector<PixelRect> tiles = rects;
  JoinRects(rects, 1024);
  EXPECT_LT(rects.size(), tiles.size());
  EXPECT_GT(rects.size(), 10u);
  // Together they still cover what changed, and not much more.
  std::int64_t area = 0;
  for (const PixelRect& r : rects) {
    area += std::int64_t{r.w} * r.h;
  }
  EXPECT_LT(area, std::int64_t{kScreenWidth} * kScreenHeight / 4);
  for (const PixelRect& t : tiles) {
    // Each tile rectangle must lie wholly inside a single joined one; being covered by several
    // together is not enough.
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(),
                            [&](const PixelRect& r) {
                              return t.x >= r.x && t.y >= r.y && t.x + t.w <= r.x + r.w &&
                                     t.y + t.h <= r.y + r.h;
                            }))
        << t.x << ", " << t.y;
  }

  // Fill bypasses Set, so ChangedAll has to mark the whole frame before the changes can be found.
  frame.pixels.fill(4);
  frame.ChangedAll();
  ChangedRects(frame, shown, rects);
  JoinRects(rects, 1024);
  EXPECT_EQ(rects, (std::vector<PixelRect>{{0, 0, kScreenWidth, kScreenHeight}}));
}

}  // namespace
