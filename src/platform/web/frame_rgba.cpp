#include "platform/web/frame_rgba.h"

#include <algorithm>
#include <array>
#include <span>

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

// Writes rectangle `r` of `frame` in the 16 colours into `rgba`.
void CopyRgba(const Framebuffer& frame, const machine::PixelRect& r, std::span<std::uint8_t> rgba) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    const std::size_t first = static_cast<std::size_t>(y) * kScreenWidth + r.x;
    const std::uint8_t* from = &frame.pixels[first];
    std::uint8_t* to = &rgba[first * 4];
    for (int x = 0; x < r.w; ++x, to += 4) {
      // Colours above 15 never reach the frame; the mask keeps a stray one inside the table.
      const auto& quad = kQuads[from[x] & 15];
      to[0] = quad[0];
      to[1] = quad[1];
      to[2] = quad[2];
      to[3] = quad[3];
    }
  }
}

}  // namespace

// Black, as the framebuffer starts.
RgbaPicture::RgbaPicture() : rgba_(kRgbaBytes) {
  for (std::size_t i = 0; i < rgba_.size(); i += 4) {
    std::copy(kQuads[0].begin(), kQuads[0].end(), rgba_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

const std::vector<machine::PixelRect>& RgbaPicture::Update(Framebuffer& frame, bool whole) {
  if (whole) {
    shown_ = frame.pixels;
    frame.changedColumns.fill(0);
    changed_.assign(1, {0, 0, kScreenWidth, kScreenHeight});
  } else {
    machine::ChangedRects(frame, shown_, changed_);
    machine::JoinRects(changed_, kJoinWaste);
  }
  for (const machine::PixelRect& r : changed_) {
    CopyRgba(frame, r, rgba_);
  }
  return changed_;
}

}  // namespace platform::web
