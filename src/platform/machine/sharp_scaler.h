#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/machine/pixel_rect.h"
#include "platform/machine/screen_place.h"

namespace platform::machine {

// How the output pixels along one axis sample the picture when it is enlarged by a whole
// `prescale` with nearest sampling and then filtered linearly to the output's size, each output
// pixel sampled at its centre (as a GPU's linear filter samples a texture).
struct SharpAxis {
  // Blend weights count in these parts.
  static constexpr int kWhole = 256;
  // For each output pixel: the picture pixel it takes, and how many parts of kWhole it takes
  // of the next one. 0 inside a block; only an output pixel across the edge of two blocks
  // blends.
  std::vector<std::uint16_t> from;
  std::vector<std::uint16_t> weight;
  // For each picture pixel p: the output pixels that read it or a later one start at first[p];
  // those that read it or an earlier one end before past[p]. The output pixels that read any of
  // p..q are first[p] .. past[q] - 1.
  std::vector<int> first;
  std::vector<int> past;
};

// The axis of `source` picture pixels shown as `output` pixels.
SharpAxis MakeSharpAxis(int source, int output, int prescale);

// Draws the 640 x 480 picture of colour numbers at a sharp scale into 32-bit output pixels
// whose colour channels are a byte each, in any order: each picture pixel a block of its
// colour, the output pixels across a block's edge a blend of the blocks they cover. Only the
// output pixels that a changed rectangle of the picture touches are drawn.
class SharpScaler {
 public:
  // Prepares the tables for the picture's rectangle in `place` (its size and prescale).
  void Place(const ScreenPlace& place);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The output pixels, relative to the picture's rectangle, whose colour depends on the picture
  // pixels in `changed`.
  PixelRect Touched(const PixelRect& changed) const;

  // Draws Touched(changed) from `picture` (row after row, 640 a row), whose colour numbers
  // become `colours` (the output pixels of the 16 colours), into `out`, which holds the
  // picture's rectangle from its top left, `pitch` bytes a row. Answers what it drew.
  PixelRect Draw(const std::uint8_t* picture, const std::array<std::uint32_t, 16>& colours,
                 const PixelRect& changed, std::uint8_t* out, std::ptrdiff_t pitch);

 private:
  // The picture's row `row`, scaled across, for the output columns being drawn.
  const std::uint32_t* Across(int row);

  SharpAxis columns_;
  SharpAxis rows_;
  int width_ = 0;
  int height_ = 0;
  int prescale_ = 0;
  // The picture rows last scaled across, for the columns from left_ to right_ - 1.
  const std::uint8_t* picture_ = nullptr;
  const std::array<std::uint32_t, 16>* colours_ = nullptr;
  int left_ = 0;
  int right_ = 0;
  std::array<std::vector<std::uint32_t>, 2> across_;
  std::array<int, 2> acrossRow_{-1, -1};
  int nextSlot_ = 0;
};

// The mix of two output pixels of byte channels, `weight` parts of SharpAxis::kWhole of `b`.
inline std::uint32_t MixPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = SharpAxis::kWhole - weight;
  const std::uint32_t even =
      (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd =
      ((((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) >> 8) &
      0x00FF00FFu;
  return even | odd << 8;
}

}  // namespace platform::machine
