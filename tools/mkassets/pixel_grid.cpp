/*
 * Lays one grid over another and encodes a grid as a picture record with four one-bit planes per
 * row.
 */
#include "mkassets/pixel_grid.h"

#include "pictures/picture.h"
#include "platform/image.h"

namespace assets {

void PixelGrid::Overlay(const PixelGrid& other, int x, int y) {
  for (int row = 0; row < other.height; ++row) {
    for (int col = 0; col < other.width; ++col) {
      if (const std::uint8_t colour = other.At(col, row); colour != 0) {
        Set(x + col, y + row, colour);
      }
    }
  }
}

std::vector<std::uint8_t> PictureRecord(const PixelGrid& grid) {
  const auto w = static_cast<std::size_t>(grid.width);
  const auto h = static_cast<std::size_t>(grid.height);
  const std::size_t planeRow = platform::ImageBytesPerPlaneRow(w);
  // The record starts as zeros and bits are only ever added, so row padding and the closing filler
  // need no code.
  std::vector<std::uint8_t> record(pictures::RecordLength(w, h));
  // Each word goes low byte first: width 288 is stored as 287, the bytes 0x1F and 0x01.
  record[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
  record[1] = static_cast<std::uint8_t>((w - 1) >> 8);
  record[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
  record[3] = static_cast<std::uint8_t>((h - 1) >> 8);
  std::size_t at = platform::kImageHeaderSize;
  for (int y = 0; y < grid.height; ++y) {
    for (int plane = 0; plane < 4; ++plane, at += planeRow) {
      for (int x = 0; x < grid.width; ++x) {
        // Plane 0 carries the lowest colour bit, and the leftmost pixel is the highest bit of its
        // byte: x = 9 is 0x40 in byte 1.
        if ((grid.At(x, y) >> plane) & 1) {
          record[at + static_cast<std::size_t>(x / 8)] |=
              static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
  return record;
}

}  // namespace assets
