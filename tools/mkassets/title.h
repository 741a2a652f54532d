#pragma once

#include "mkassets/pixel_grid.h"

namespace assets {

inline constexpr int kTitleWidth = 288;
inline constexpr int kTitleHeight = 172;

// The game's name in bevelled letters of the stones' colours over a row of the stones, in a
// thin frame, on black.
PixelGrid Title();

}  // namespace assets
