#pragma once

#include <cstdint>
#include <span>

#include "platform/framebuffer.h"

namespace platform::web {

// Bytes of the canvas's picture: red, green, blue and alpha for each of the screen's pixels.
inline constexpr int kRgbaBytes = kScreenWidth * kScreenHeight * 4;

// Brings `rgba` (kRgbaBytes, as a canvas's ImageData holds them) up to date with `frame` in the
// 16 colours: only the rows changed after version `shown`, which `rgba` already shows. Answers
// the version `rgba` shows then.
std::uint64_t UpdateRgba(const Framebuffer& frame, std::uint64_t shown,
                         std::span<std::uint8_t> rgba);

}  // namespace platform::web
