#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "support/png_reader.h"

namespace testing_support {

// The screen PNG at `path` as a framebuffer; none when the file is no 8-bit indexed 640 x 480
// PNG, as the runner writes screens.
inline std::optional<platform::Framebuffer> ScreenOfPng(const std::string& path) {
  const std::vector<std::uint8_t> pixels = ReadScreenPng(path);
  platform::Framebuffer frame;
  if (pixels.size() != frame.pixels.size()) {
    return std::nullopt;
  }
  std::copy(pixels.begin(), pixels.end(), frame.pixels.begin());
  return frame;
}

// The colour number at (x, y) of a decoded indexed PNG.
inline int PixelAt(const StoredPng& png, int x, int y) {
  return png.pixels.at(static_cast<std::size_t>(y) * png.width + static_cast<std::size_t>(x));
}

}  // namespace testing_support
