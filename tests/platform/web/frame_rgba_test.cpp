/*
 * Checks that UpdateRgba turns palette indexes into opaque RGBA bytes and rewrites only rows newer
 * than the version last shown. It returns the frame's version, which the caller passes back next
 * time. Marks planted in the byte array reveal which rows were left alone.
 */
#include "platform/web/frame_rgba.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using platform::Framebuffer;
using platform::kPalette;
using platform::kScreenWidth;
using platform::web::kRgbaBytes;
using platform::web::UpdateRgba;

struct Pixel {
  std::uint8_t r, g, b, a;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

Pixel At(const std::vector<std::uint8_t>& rgba, int x, int y) {
  // Rows follow each other without padding, four bytes a pixel: with 640 columns, x = 5, y = 200
  // starts at byte 512020.
  const std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Pixel Colour(int c) {
  return {kPalette[c].r, kPalette[c].g, kPalette[c].b, 0xFF};
}

TEST(FrameRgba, EveryColourIsItsPaletteEntryAndOpaque) {
  auto frame = std::make_unique<Framebuffer>();
  for (int c = 0; c < 16; ++c) {
    frame->Set(c * 40 + 39, c, static_cast<std::uint8_t>(c));
  }
  // Filled with a value other than black, so that bytes nobody wrote cannot pass for it.
  std::vector<std::uint8_t> rgba(kRgbaBytes, 0x11);
  EXPECT_EQ(UpdateRgba(*frame, 0, rgba), frame->version);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(At(rgba, c * 40 + 39, c), Colour(c)) << "colour " << c;
    // The rest of a changed row is the black it holds.
    EXPECT_EQ(At(rgba, c * 40 + 38, c), Colour(0)) << "colour " << c;
  }
}

TEST(FrameRgba, OnlyRowsChangedSinceTheShownVersionAreWritten) {
  auto frame = std::make_unique<Framebuffer>();
  frame->Set(0, 10, 4);
  std::vector<std::uint8_t> rgba(kRgbaBytes, 0);
  const std::uint64_t shown = UpdateRgba(*frame, 0, rgba);

  // A mark the update must leave in rows it has no reason to touch.
  const std::size_t untouched = (static_cast<std::size_t>(200) * kScreenWidth + 5) * 4;
  rgba[untouched] = 0x42;
  frame->Set(639, 479, 14);
  frame->Changed(300, 301);
  EXPECT_EQ(UpdateRgba(*frame, shown, rgba), frame->version);
  EXPECT_EQ(rgba[untouched], 0x42);
  EXPECT_EQ(At(rgba, 639, 479), Colour(14));
  EXPECT_EQ(At(rgba, 0, 300), Colour(0));
  EXPECT_EQ(At(rgba, 0, 10), Colour(4));

  // Nothing new: nothing written.
  rgba[(static_cast<std::size_t>(479) * kScreenWidth + 639) * 4] = 0x42;
  // Passing the frame's own version says that everything is shown, so the mark must survive.
  UpdateRgba(*frame, frame->version, rgba);
  EXPECT_EQ(rgba[(static_cast<std::size_t>(479) * kScreenWidth + 639) * 4], 0x42);
}

}  // namespace
