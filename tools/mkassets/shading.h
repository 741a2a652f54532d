#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "mkassets/pixel_grid.h"

namespace assets {

// The colours of a bevelled solid lit from the top left.
struct Tones {
  std::uint8_t top;
  std::uint8_t left;
  std::uint8_t face;  // the flat middle
  std::uint8_t right;
  std::uint8_t bottom;
  std::uint8_t crease;  // the innermost line of the right and bottom facets
};

// Masks of width x height (1 inside). Coordinates are of pixel centres.
PixelGrid RoundedRect(int width, int height, int radius);
// Inside when (x - cx)^2 + (y - cy)^2 <= r^2.
PixelGrid Disc(int width, int height, double cx, double cy, double r);
// The pixels whose centres the polygon holds (even-odd rule).
PixelGrid Polygon(int width, int height, const std::vector<std::pair<double, double>>& points);
// Pixels in `a` and not in `b`; in `a` or in `b`.
PixelGrid Minus(const PixelGrid& a, const PixelGrid& b);
PixelGrid Union(const PixelGrid& a, const PixelGrid& b);

// Paints the mask's pixels into `into`, with the mask's top-left at (x, y): a pixel at most
// `bevel` from an edge takes the tone of the side it is nearest (the top wins a tie, then the
// left, then the bottom), the rest the face. Where the right and bottom facets meet the face
// they take the crease, which makes the face stand out from them.
void PaintBevelled(const PixelGrid& mask, int bevel, const Tones& tones, PixelGrid& into, int x,
                   int y);

}  // namespace assets
