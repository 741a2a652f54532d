#pragma once

#include "mkassets/pixel_grid.h"
#include "mkassets/shading.h"
#include "pictures/picture.h"

namespace assets {

// Stones 1..7, one for each colour number a pit cell can hold.
inline constexpr int kStoneCount = static_cast<int>(pictures::kStoneCount);
inline constexpr int kStoneSize = 19;

// The colours of stone `colour` (1..kStoneCount), for the title to share.
Tones StoneTones(int colour);
// The emblem in the middle of stone `colour`, a kStoneSize square mask: the shape that tells
// the stones apart without their colours.
PixelGrid StoneEmblem(int colour);
// The stone's picture, kStoneSize square.
PixelGrid Stone(int colour);
// The mask of the pixels of every stone's picture that belong to the stone, the rest being the
// background it is drawn on.
PixelGrid StoneShape();

}  // namespace assets
