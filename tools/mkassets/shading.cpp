/*
 * Makes masks of basic shapes, combines them and paints a mask as a raised, bevelled surface. A
 * mask is a grid with 1 inside the shape; the combining functions work on copies and leave their
 * inputs alone. PaintBevelled first sorts the mask's pixels into sides and face by their distance
 * from the edge, then colours them into the target.
 */
#include "mkassets/shading.h"

#include <algorithm>
#include <cmath>

namespace assets {

PixelGrid RoundedRect(int width, int height, int radius) {
  PixelGrid mask(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Distance into the corner square, 0 outside the corners.
      const int dx = std::max({radius - x, x - (width - 1 - radius), 0});
      const int dy = std::max({radius - y, y - (height - 1 - radius), 0});
      // The extra radius / 2 softens the corner: with radius 3 the limit is 10, so the offset (3,
      // 1) is kept while (3, 2), at 13, is cut.
      if (dx * dx + dy * dy <= radius * radius + radius / 2) {
        mask.Set(x, y, 1);
      }
    }
  }
  return mask;
}

PixelGrid Disc(int width, int height, double cx, double cy, double r) {
  PixelGrid mask(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
        mask.Set(x, y, 1);
      }
    }
  }
  return mask;
}

PixelGrid Polygon(int width, int height, const std::vector<std::pair<double, double>>& points) {
  PixelGrid mask(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool inside = false;
      // Even-odd rule: each edge crossed to the right of the pixel flips the state. j starts at
      // the last point, which closes the outline.
      for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto [xi, yi] = points[i];
        const auto [xj, yj] = points[j];
        // The first test passes only edges with ends on different sides of the row, so horizontal
        // edges drop out and yj - yi is never 0.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
          inside = !inside;
        }
      }
      mask.Set(x, y, inside ? 1 : 0);
    }
  }
  return mask;
}

PixelGrid Minus(const PixelGrid& a, const PixelGrid& b) {
  PixelGrid mask = a;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (b.At(x, y) != 0) {
        mask.Set(x, y, 0);
      }
    }
  }
  return mask;
}

PixelGrid Union(const PixelGrid& a, const PixelGrid& b) {
  PixelGrid mask = a;
  // The result keeps the size of a; parts of b beyond it are lost.
  mask.Overlay(b, 0, 0);
  return mask;
}

namespace {

// Steps from (x, y) by (dx, dy) until the mask ends; `limit` when it has not ended by then.
int Reach(const PixelGrid& mask, int x, int y, int dx, int dy, int limit) {
  for (int d = 1; d <= limit; ++d) {
    if (mask.At(x + d * dx, y + d * dy) == 0) {
      return d;
    }
  }
  // One past the limit, so that a mask ending exactly at the limit can be told from one that goes
  // on; PaintBevelled relies on this to find the face.
  return limit + 1;
}

}  // namespace

void PaintBevelled(const PixelGrid& mask, int bevel, const Tones& tones, PixelGrid& into, int x,
                   int y) {
  // kOutside must stay 0, the value a new grid holds, since pixels outside the mask are never set.
  enum Side : std::uint8_t { kOutside, kTop, kLeft, kFace, kRight, kBottom };
  PixelGrid sides(mask.width, mask.height);
  for (int row = 0; row < mask.height; ++row) {
    for (int col = 0; col < mask.width; ++col) {
      if (mask.At(col, row) == 0) {
        continue;
      }
      const int up = Reach(mask, col, row, 0, -1, bevel);
      const int left = Reach(mask, col, row, -1, 0, bevel);
      const int right = Reach(mask, col, row, 1, 0, bevel);
      const int down = Reach(mask, col, row, 0, 1, bevel);
      const int nearest = std::min({up, left, right, down});
      Side side = kFace;
      // Ties go to top, left, bottom, then right. With bevel 2 on a solid square, columns 0 and 1
      // have left distances 1 and 2 and belong to a side, while column 2 gets 3 and can be face.
      if (nearest > bevel) {
        // The face.
      } else if (up == nearest) {
        side = kTop;
      } else if (left == nearest) {
        side = kLeft;
      } else if (down == nearest) {
        side = kBottom;
      } else {
        side = kRight;
      }
      sides.Set(col, row, side);
    }
  }
  for (int row = 0; row < mask.height; ++row) {
    for (int col = 0; col < mask.width; ++col) {
      const std::uint8_t side = sides.At(col, row);
      // Looks left and up because the right and bottom sides meet the face there; beyond the grid
      // At gives 0, which is not the face.
      const bool byFace = sides.At(col - 1, row) == kFace || sides.At(col, row - 1) == kFace;
      switch (side) {
        case kOutside:
          continue;
        case kTop:
          into.Set(x + col, y + row, tones.top);
          break;
        case kLeft:
          into.Set(x + col, y + row, tones.left);
          break;
        case kFace:
          into.Set(x + col, y + row, tones.face);
          break;
        default:  // the right and bottom sides, creased where they meet the face
          into.Set(x + col, y + row,
                   byFace           ? tones.crease
                   : side == kRight ? tones.right
                                    : tones.bottom);
          break;
      }
    }
  }
}

}  // namespace assets
