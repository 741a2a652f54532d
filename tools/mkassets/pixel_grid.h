#pragma once

#include <cstdint>
#include <vector>

namespace assets {

// A picture being drawn: colour numbers 0..15 row after row from the top. Also serves as a
// mask, with 1 for the pixels in a shape.
struct PixelGrid {
  PixelGrid(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {}

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // 0 outside the grid.
  std::uint8_t At(int x, int y) const { return Inside(x, y) ? pixels[Index(x, y)] : 0; }
  // Nothing outside the grid.
  void Set(int x, int y, std::uint8_t colour) {
    if (Inside(x, y)) {
      pixels[Index(x, y)] = colour;
    }
  }
  // Copies the non-zero pixels of `other` with its top-left corner at (x, y).
  void Overlay(const PixelGrid& other, int x, int y);

  friend bool operator==(const PixelGrid&, const PixelGrid&) = default;

  int width;
  int height;
  std::vector<std::uint8_t> pixels;

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width + x); }
};

// The picture record of the grid (pictures/picture.h): header, plane rows, zero filler.
std::vector<std::uint8_t> PictureRecord(const PixelGrid& grid);

}  // namespace assets
