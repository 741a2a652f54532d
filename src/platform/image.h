#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// The stored-image layout of PutImage and GetImage:
//   offset 0: width - 1 (16 bits, little-endian); offset 2: height - 1;
//   offset 4: the rows from the top, each as four plane rows of B = ceil(width / 8) bytes.
// Plane row k of a row holds bit k of each pixel's colour number (value 1, 2, 4, 8 in that
// order); within a plane row the leftmost pixel is the most significant bit of the first byte.

inline constexpr std::size_t kImageHeaderSize = 4;

[[nodiscard]] constexpr std::size_t ImageBytesPerPlaneRow(std::size_t width) {
  return (width + 7) / 8;
}

// Header and pixel data of a width x height image: what GetImage writes.
[[nodiscard]] constexpr std::size_t ImageDataSize(std::size_t width, std::size_t height) {
  return kImageHeaderSize + 4 * ImageBytesPerPlaneRow(width) * height;
}

// The header words, as stored (width - 1 and height - 1). A block shorter than the header
// reads as 0.
[[nodiscard]] std::uint16_t ImageWidthWord(std::span<const std::uint8_t> block);
[[nodiscard]] std::uint16_t ImageHeightWord(std::span<const std::uint8_t> block);

}  // namespace platform
