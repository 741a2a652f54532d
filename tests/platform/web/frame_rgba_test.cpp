/*
 * Draws into a Framebuffer of palette indices, passes it to RgbaPicture::Update and checks the
 * RGBA bytes and the rectangles that come back. The picture carries state from one update to the
 * next, so the tests compare it with its content before the call. The helpers read a pixel from
 * the bytes, build the expected colour and test whether a point is covered.
 */
#include "platform/web/frame_rgba.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using platform::Framebuffer;
using platform::kPalette;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::machine::PixelRect;
using platform::web::kRgbaBytes;
using platform::web::RgbaPicture;

struct Pixel {
  std::uint8_t r, g, b, a;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

Pixel At(const std::uint8_t* rgba, int x, int y) {
  // Rows follow each other without padding, four bytes to a pixel: (39, 0) starts at byte 156.
  // Nothing checks the range, so x and y must lie on the screen.
  const std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Pixel Colour(int c) {
  return {kPalette[c].r, kPalette[c].g, kPalette[c].b, 0xFF};
}

bool Inside(const std::vector<PixelRect>& rects, int x, int y) {
  return std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
    // Right and bottom edges are exclusive: {100, 50, 3, 3} covers columns 100 to 102 and rows 50
    // to 52.
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
  });
}

TEST(RgbaPicture, StartsBlackAndShowsEveryColourAsItsPaletteEntryOpaque) {
  auto frame = std::make_unique<Framebuffer>();
  auto picture = std::make_unique<RgbaPicture>();
  EXPECT_EQ(At(picture->Bytes(), 320, 240), Colour(0));
  for (int c = 0; c < 16; ++c) {
    // Each colour gets its own row and column, colour 15 landing at (639, 15). The pixel to its
    // left stays colour 0, which shows a dot that spreads or shifts.
    frame->Set(c * 40 + 39, c, static_cast<std::uint8_t>(c));
  }
  picture->Update(*frame, false);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(At(picture->Bytes(), c * 40 + 39, c), Colour(c)) << "colour " << c;
    EXPECT_EQ(At(picture->Bytes(), c * 40 + 38, c), Colour(0)) << "colour " << c;
  }
}

// The page puts only the rectangles an update answers onto a canvas that holds the picture
// before it: every pixel that changed must lie in one, and the picture must be the frame's.
TEST(RgbaPicture, EveryChangeLiesInTheRectanglesAnswered) {
  // The fixed seed gives the same drawing on every run, so a failing round can be repeated.
  std::mt19937 random(29);
  auto frame = std::make_unique<Framebuffer>();
  auto picture = std::make_unique<RgbaPicture>();
  // A copy is needed because Bytes() shows the new picture after an update.
  std::vector<std::uint8_t> before(picture->Bytes(), picture->Bytes() + kRgbaBytes);
  for (int round = 0; round < 100; ++round) {
    // Scattered dots, now and then a bar, and pixels written with the colour they have.
    for (int i = static_cast<int>(random() % 60); i > 0; --i) {
      const int x = static_cast<int>(random() % kScreenWidth);
      const int y = static_cast<int>(random() % kScreenHeight);
      const auto colour = static_cast<std::uint8_t>(random() % 16);
      if (random() % 12 == 0) {
        // Right and bottom are the last pixels of the bar, cut off at the screen edge, hence the +
        // 1 in the fill's length.
        const int right = std::min(kScreenWidth - 1, x + static_cast<int>(random() % 200));
        const int bottom = std::min(kScreenHeight - 1, y + static_cast<int>(random() % 50));
        for (int row = y; row <= bottom; ++row) {
          std::fill_n(frame->pixels.begin() + row * kScreenWidth + x, right - x + 1, colour);
        }
        // The fill writes past Set, so the bar's bounds are reported here: rows first, then
        // columns, both ends included.
        frame->Changed(y, bottom, x, right);
      } else {
        frame->Set(x, y, colour);
      }
    }
    // Rounds 24, 49, 74 and 99 ask for the whole picture in the midst of partial updates.
    const std::vector<PixelRect> rects = picture->Update(*frame, round % 25 == 24);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const Pixel now = At(picture->Bytes(), x, y);
        ASSERT_EQ(now, Colour(frame->At(x, y))) << x << ", " << y << " in round " << round;
        // Only changed pixels must be covered; a rectangle may also take in unchanged ones.
        if (now != At(before.data(), x, y)) {
          ASSERT_TRUE(Inside(rects, x, y)) << x << ", " << y << " in round " << round;
        }
      }
    }
    for (const PixelRect& r : rects) {
      ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= kScreenWidth &&
                  r.y + r.h <= kScreenHeight);
    }
    before.assign(picture->Bytes(), picture->Bytes() + kRgbaBytes);
  }
}

TEST(RgbaPicture, AnswersWhatChangedAndNothingMore) {
  struct Case {
    const char* what;
    bool whole;
    std::vector<PixelRect> expected;
  };
  const std::vector<Case> cases = {
      {"a dot", false, {{100, 50, 3, 3}}},
      {"a new start of graphics", true, {{0, 0, kScreenWidth, kScreenHeight}}},
  };
  for (const Case& c : cases) {
    auto frame = std::make_unique<Framebuffer>();
    auto picture = std::make_unique<RgbaPicture>();
    for (int y = 50; y < 53; ++y) {
      for (int x = 100; x < 103; ++x) {
        frame->Set(x, y, 9);
      }
    }
    frame->Set(400, 400, 0);  // as it was: nothing to show
    EXPECT_EQ(picture->Update(*frame, c.whole), c.expected) << c.what;
    // Nothing since.
    EXPECT_TRUE(picture->Update(*frame, false).empty()) << c.what;
  }
}

}  // namespace
