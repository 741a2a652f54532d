#include "platform/web/frame_rgba.h"

#include <array>

namespace platform::web {

namespace {

// Each colour as the four bytes of one pixel, so a pixel is one copy.
constexpr std::array<std::array<std::uint8_t, 4>, 16> MakeQuads() {
  std::array<std::array<std::uint8_t, 4>, 16> quads{};
  for (std::size_t c = 0; c < quads.size(); ++c) {
    quads[c] = {kPalette[c].r, kPalette[c].g, kPalette[c].b, 0xFF};
  }
  return quads;
}
constexpr auto kQuads = MakeQuads();

}  // namespace

std::uint64_t UpdateRgba(const Framebuffer& frame, std::uint64_t shown,
                         std::span<std::uint8_t> rgba) {
  for (int y = 0; y < kScreenHeight; ++y) {
    if (frame.rowVersion[y] <= shown) {
      continue;
    }
    const std::uint8_t* from = &frame.pixels[static_cast<std::size_t>(y) * kScreenWidth];
    std::uint8_t* to = &rgba[static_cast<std::size_t>(y) * kScreenWidth * 4];
    for (int x = 0; x < kScreenWidth; ++x, to += 4) {
      // Colours above 15 never reach the frame; the mask keeps a stray one inside the table.
      const auto& quad = kQuads[from[x] & 15];
      to[0] = quad[0];
      to[1] = quad[1];
      to[2] = quad[2];
      to[3] = quad[3];
    }
  }
  return frame.version;
}

}  // namespace platform::web
