#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/machine/pixel_rect.h"

namespace platform::machine {

// The screen is compared in tiles of this size: small enough that scattered changes (the
// pause screen's stars) send little, large enough to compare fast.
inline constexpr int kChangeTileWidth = 16;
inline constexpr int kChangeTileHeight = 8;

// The colour numbers a backend last showed.
using ShownPixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// Where the columns of `frame` written since they were last taken differ from `shown`: for
// each tile, the rectangle (in framebuffer pixels) around its changed pixels, band after band
// of tiles from the top, left to right in each. Takes the columns, and brings `shown` up to
// date.
void ChangedRects(Framebuffer& frame, ShownPixels& shown, std::vector<PixelRect>& rects);

// Joins the rectangles two at a time into the one around both wherever that covers at most
// `waste` pixels more than the two: fewer rectangles for an output where each costs a call,
// covering every pixel they covered.
void JoinRects(std::vector<PixelRect>& rects, std::int64_t waste);

}  // namespace platform::machine
