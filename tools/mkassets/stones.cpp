#include "mkassets/stones.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace assets {

namespace {

constexpr int kBevel = 3;
constexpr double kMid = (kStoneSize - 1) / 2.0;

// A stone is lit from the top left: its top and left facets and its emblem in the light
// colour, the face and the other facets in the base colour, with a dark crease where the face
// meets the facets away from the light and the emblem's shadow in the same dark colour.
struct StoneColours {
  std::uint8_t light;
  std::uint8_t base;
  std::uint8_t dark;
};

// Index colour - 1.
constexpr std::array<StoneColours, kStoneCount> kColours = {{
    {9, 1, 0},   // blue
    {10, 2, 0},  // green
    {11, 3, 1},  // cyan
    {12, 4, 0},  // red
    {13, 5, 1},  // magenta
    {14, 6, 4},  // brown
    {15, 7, 8},  // light grey
}};

constexpr std::uint8_t kGlint = 15;

const StoneColours& ColoursOf(int colour) {
  if (colour < 1 || colour > kStoneCount) {
    throw std::out_of_range("no stone of colour " + std::to_string(colour));
  }
  return kColours[static_cast<std::size_t>(colour - 1)];
}

PixelGrid Star(double outer, double inner) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 10; ++i) {
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double r = i % 2 == 0 ? outer : inner;
    points.emplace_back(kMid + r * std::cos(angle), kMid + 0.6 + r * std::sin(angle));
  }
  return Polygon(kStoneSize, kStoneSize, points);
}

}  // namespace

Tones StoneTones(int colour) {
  const StoneColours& c = ColoursOf(colour);
  return {c.light, c.light, c.base, c.base, c.base, c.dark};
}

PixelGrid StoneEmblem(int colour) {
  ColoursOf(colour);
  const int n = kStoneSize;
  switch (colour) {
    case 1:  // disc
      return Disc(n, n, kMid, kMid, 4.6);
    case 2:  // triangle
      return Polygon(n, n, {{kMid, 3.6}, {kMid + 5.6, 13.9}, {kMid - 5.6, 13.9}});
    case 3: {  // diamond
      PixelGrid mask(n, n);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          mask.Set(x, y, std::abs(x - 9) + std::abs(y - 9) <= 5 ? 1 : 0);
      return mask;
    }
    case 4: {  // cross
      PixelGrid mask(n, n);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          mask.Set(x, y,
                   (std::abs(x - 9) <= 1 && std::abs(y - 9) <= 5) ||
                           (std::abs(y - 9) <= 1 && std::abs(x - 9) <= 5)
                       ? 1
                       : 0);
      return mask;
    }
    case 5:  // star
      return Star(6.2, 2.6);
    case 6: {  // square
      PixelGrid mask(n, n);
      for (int y = 6; y <= 12; ++y)
        for (int x = 6; x <= 12; ++x)
          mask.Set(x, y, 1);
      return mask;
    }
    default:  // ring
      return Minus(Disc(n, n, kMid, kMid, 5.2), Disc(n, n, kMid, kMid, 2.6));
  }
}

PixelGrid StoneShape() {
  return RoundedRect(kStoneSize, kStoneSize, 3);
}

PixelGrid Stone(int colour) {
  const StoneColours& c = ColoursOf(colour);
  PixelGrid stone(kStoneSize, kStoneSize);
  PaintBevelled(StoneShape(), kBevel, StoneTones(colour), stone, 0, 0);
  const PixelGrid emblem = StoneEmblem(colour);
  for (int y = 0; y < kStoneSize; ++y) {
    for (int x = 0; x < kStoneSize; ++x) {
      if (emblem.At(x, y) != 0) {
        stone.Set(x, y, c.light);
      } else if (emblem.At(x - 1, y - 1) != 0) {
        stone.Set(x, y, c.dark);
      }
    }
  }
  stone.Set(2, 2, kGlint);
  stone.Set(3, 2, kGlint);
  stone.Set(2, 3, kGlint);
  return stone;
}

}  // namespace assets
