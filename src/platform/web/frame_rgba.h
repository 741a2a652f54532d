#pragma once

#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/machine/changed_rects.h"
#include "platform/machine/pixel_rect.h"

namespace platform::web {

// Bytes of the canvas's picture: red, green, blue and alpha for each of the screen's pixels.
inline constexpr int kRgbaBytes = kScreenWidth * kScreenHeight * 4;

// The canvas's picture of the framebuffer (kRgbaBytes, as a canvas's ImageData holds them), and the
// few rectangles of it that the last update changed, so that the page draws only those.
class RgbaPicture {
 public:
  // A rectangle around both of two changes costs the page a call less where it covers at most
  // this many pixels more.
  static constexpr std::int64_t kJoinWaste = 1024;

  RgbaPicture();

  // Brings the picture up to date with `frame`: all of it when `whole` (a new start of
  // graphics), otherwise the tiles that changed since the last update, whose columns it takes.
  // Answers the rectangles it wrote.
  const std::vector<machine::PixelRect>& Update(Framebuffer& frame, bool whole);
  const std::vector<machine::PixelRect>& Changed() const { return changed_; }
  const std::uint8_t* Bytes() const { return rgba_.data(); }

 private:
  std::vector<std::uint8_t> rgba_;
  machine::ShownPixels shown_{};
  std::vector<machine::PixelRect> changed_;
};

}  // namespace platform::web
