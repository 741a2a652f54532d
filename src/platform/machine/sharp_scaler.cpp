/*
 * Draws the picture at sizes that need not be whole multiples, from tables worked out once per
 * size. Place builds a table for each axis; Draw then asks Touched which output pixels a change
 * reaches and fills just those, line by line. Across scales a picture row sideways and keeps the
 * last two, so neighbouring output lines that blend the same pair share the work. Place has to
 * come before Draw, which otherwise draws nothing.
 */
#include "platform/machine/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/framebuffer.h"

namespace platform::machine {

SharpAxis MakeSharpAxis(int source, int output, int prescale) {
  source = std::max(source, 1);
  output = std::max(output, 1);
  prescale = std::max(prescale, 1);
  SharpAxis axis;
  axis.from.resize(static_cast<std::size_t>(output));
  axis.weight.resize(static_cast<std::size_t>(output));
  // Output pixel i's centre, in pixels of the enlargement less half a pixel (the centre of its
  // pixel 0 is at 0): u = (i + 1/2) * prescale * source / output - 1/2, reckoned exactly as
  // num / den. The filter blends enlarged pixels floor(u) and floor(u) + 1 by u's fraction.
  const std::int64_t den = 2 * std::int64_t{output};
  // With 640 shown as 960 at prescale 2, den is 1920. i = 0 gives num 320 and takes pixel 0 alone;
  // i = 1 gives 2880, so j = 1, fraction 960 and weight 128, half of pixel 0 and half of pixel 1;
  // i = 2 gives 5440 and takes pixel 1 alone. At a whole multiple num is 2 * i * output, so
  // fraction is 0 and nothing blends.
  for (int i = 0; i < output; ++i) {
    const std::int64_t num = (2 * std::int64_t{i} + 1) * prescale * source - output;
    // A centre at or before that of the first enlarged pixel is held at pixel 0, which keeps j and
    // fraction from going negative.
    const std::int64_t j = num > 0 ? num / den : 0;
    const std::int64_t fraction = num > 0 ? num % den : 0;
    auto from = static_cast<int>(j / prescale);
    int weight = 0;
    // The two enlarged pixels come from two picture pixels only at a block's last one; past the
    // picture's last pixel the filter takes that one again.
    if ((j + 1) % prescale == 0 && from + 1 < source) {
      // Rounds to the nearest part. A fraction close to 1 can round up to kWhole, which is the
      // next pixel unblended, so a stored weight stays below kWhole.
      weight = static_cast<int>((fraction * 2 * SharpAxis::kWhole + den) / (2 * den));
      if (weight == SharpAxis::kWhole) {
        ++from;
        weight = 0;
      }
    }
    axis.from[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(from);
    axis.weight[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(weight);
  }
  // Both what an output pixel reads first and what it reads last grow along the axis.
  axis.first.assign(static_cast<std::size_t>(source), output);
  axis.past.assign(static_cast<std::size_t>(source), 0);
  int p = 0;
  for (int i = 0; i < output; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const int lastRead = axis.from[at] + (axis.weight[at] > 0 ? 1 : 0);
    for (; p <= lastRead && p < source; ++p) {
      axis.first[static_cast<std::size_t>(p)] = i;
    }
    axis.past[axis.from[at]] = i + 1;
  }
  // A picture pixel skipped when shrinking, or read only as the second of a blend, has no end of
  // its own yet and takes that of the pixels before it.
  for (std::size_t q = 1; q < axis.past.size(); ++q) {
    axis.past[q] = std::max(axis.past[q], axis.past[q - 1]);
  }
  return axis;
}

void SharpScaler::Place(const ScreenPlace& place) {
  if (place.width == width_ && place.height == height_ && place.prescale == prescale_) {
    return;
  }
  width_ = place.width;
  height_ = place.height;
  prescale_ = place.prescale;
  columns_ = MakeSharpAxis(kScreenWidth, width_, prescale_);
  rows_ = MakeSharpAxis(kScreenHeight, height_, prescale_);
  for (std::vector<std::uint32_t>& row : across_) {
    row.resize(static_cast<std::size_t>(std::max(width_, 1)));
  }
}

PixelRect SharpScaler::Touched(const PixelRect& changed) const {
  const int left = std::max(changed.x, 0);
  const int top = std::max(changed.y, 0);
  const int right = std::min(changed.x + changed.w, kScreenWidth) - 1;
  const int bottom = std::min(changed.y + changed.h, kScreenHeight) - 1;
  // width_ is 0 until Place has filled the tables looked up below.
  if (width_ <= 0 || left > right || top > bottom) {
    return {};
  }
  const int x = columns_.first[static_cast<std::size_t>(left)];
  const int y = rows_.first[static_cast<std::size_t>(top)];
  const PixelRect touched{x, y, columns_.past[static_cast<std::size_t>(right)] - x,
                          rows_.past[static_cast<std::size_t>(bottom)] - y};
  return touched.Empty() ? PixelRect{} : touched;
}

// On a hit as on a miss, nextSlot_ ends at the other slot, so the upper row Draw holds survives
// the call for the lower one. Entry 0 of the result is output column left_, not column 0.
const std::uint32_t* SharpScaler::Across(int row) {
  for (int slot = 0; slot < 2; ++slot) {
    if (acrossRow_[static_cast<std::size_t>(slot)] == row) {
      nextSlot_ = 1 - slot;
      return across_[static_cast<std::size_t>(slot)].data();
    }
  }
  const auto slot = static_cast<std::size_t>(nextSlot_);
  nextSlot_ = 1 - nextSlot_;
  acrossRow_[slot] = row;
  std::uint32_t* to = across_[slot].data();
  const std::uint8_t* from = picture_ + static_cast<std::size_t>(row) * kScreenWidth;
  const std::array<std::uint32_t, 16>& colours = *colours_;
  for (int x = left_; x < right_; ++x) {
    const std::size_t at = static_cast<std::size_t>(x);
    const std::uint16_t p = columns_.from[at];
    const std::uint16_t weight = columns_.weight[at];
    const std::uint32_t colour = colours[from[p] & 15];
    *to++ = weight == 0 ? colour : MixPixels(colour, colours[from[p + 1] & 15], weight);
  }
  return across_[slot].data();
}

PixelRect SharpScaler::Draw(const std::uint8_t* picture,
                            const std::array<std::uint32_t, 16>& colours, const PixelRect& changed,
                            std::uint8_t* out, std::ptrdiff_t pitch) {
  const PixelRect touched = Touched(changed);
  if (touched.Empty()) {
    return touched;
  }
  // The picture may have changed since the last drawing: nothing scaled then is kept.
  picture_ = picture;
  colours_ = &colours;
  left_ = touched.x;
  right_ = touched.x + touched.w;
  acrossRow_ = {-1, -1};
  const std::size_t bytes = static_cast<std::size_t>(touched.w) * sizeof(std::uint32_t);
  for (int y = touched.y; y < touched.y + touched.h; ++y) {
    const std::size_t at = static_cast<std::size_t>(y);
    const int row = rows_.from[at];
    const std::uint16_t weight = rows_.weight[at];
    auto* to = reinterpret_cast<std::uint32_t*>(out + y * pitch) + touched.x;
    const std::uint32_t* upper = Across(row);
    if (weight == 0) {
      std::memcpy(to, upper, bytes);
      continue;
    }
    // A weight above 0 is given only where a next row exists, so row + 1 stays inside the picture.
    const std::uint32_t* lower = Across(row + 1);
    for (int x = 0; x < touched.w; ++x) {
      to[x] = MixPixels(upper[x], lower[x], weight);
    }
  }
  return touched;
}

}  // namespace platform::machine
