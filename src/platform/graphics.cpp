#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/font8x8.h"
#include "platform/image.h"
#include "platform/program_end.h"

namespace platform {

namespace {

// kSpread[b] holds the eight bits of b, the leftmost first, one to a byte in memory order: the
// eight pixels of a plane byte as 0 or 1, which shifted left by the plane's number give that
// plane's part of their colours.
constexpr std::array<std::uint64_t, 256> MakeSpread() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < 8; ++i) {
      const unsigned byte = std::endian::native == std::endian::little ? i : 7 - i;
      v |= std::uint64_t{(b >> (7 - i)) & 1} << (8 * byte);
    }
    table[b] = v;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kSpread = MakeSpread();

// Fills n pixels. The runs drawn are mostly a cell wide, about 20 pixels, where the string
// instruction a compiler puts in for memset takes longer to start than the work: eight bytes
// at a time, the last eight overlapping the ones before.
void FillPixels(std::uint8_t* to, std::size_t n, std::uint8_t colour) {
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      to[i] = colour;
    }
    return;
  }
  const std::uint64_t eight = std::uint64_t{0x0101010101010101} * colour;
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(to + i, &eight, 8);
  }
  std::memcpy(to + n - 8, &eight, 8);
}

// The eight pixels of the plane bytes at `plane`, `planeRow` apart.
std::uint64_t EightPixels(const std::uint8_t* plane, std::size_t planeRow) {
  return kSpread[plane[0]] | kSpread[plane[planeRow]] << 1 | kSpread[plane[2 * planeRow]] << 2 |
         kSpread[plane[3 * planeRow]] << 3;
}

// Pixels skip..skip + n - 1 (n < 8, skip + n <= 8) of `eight`: four, two and one at a time.
void WriteSome(std::uint64_t eight, std::size_t skip, std::size_t n, std::uint8_t* to) {
  std::uint8_t pixels[8];
  std::memcpy(pixels, &eight, 8);
  const std::uint8_t* from = pixels + skip;
  if (n & 4) {
    std::memcpy(to, from, 4);
    from += 4;
    to += 4;
  }
  if (n & 2) {
    std::memcpy(to, from, 2);
    from += 2;
    to += 2;
  }
  if (n & 1) {
    *to = *from;
  }
}

// Decodes `count` pixels of a stored image's row into `to`, from pixel `skip` (< 8) of the
// plane bytes at `plane`; reads only the plane bytes that hold them.
void DecodeRow(const std::uint8_t* plane, std::size_t planeRow, std::size_t skip, std::size_t count,
               std::uint8_t* to) {
  if (skip != 0) {
    const std::size_t n = std::min(8 - skip, count);
    WriteSome(EightPixels(plane++, planeRow), skip, n, to);
    to += n;
    count -= n;
  }
  for (; count >= 8; count -= 8) {
    const std::uint64_t eight = EightPixels(plane++, planeRow);
    std::memcpy(to, &eight, 8);
    to += 8;
  }
  if (count != 0) {
    WriteSome(EightPixels(plane, planeRow), 0, count, to);
  }
}

// The midpoint circle: in the first octant (offsets x >= y >= 0) the pixel of offset y is the
// largest x <= r whose midpoint x - 1/2 lies inside r^2 + 1/4, that is x^2 - x + y^2 <= r^2;
// the octant ends where x would fall below y, and each of its pixels is drawn in all eight.
// Worked out for each y rather than stepped, so that only the offsets that can reach the
// screen are visited, whatever the centre and radius. `plot` may be given a pixel twice, and
// pixels off the screen along one of the axes.
template <typename Plot>
void EachCirclePixel(std::int64_t cx, std::int64_t cy, std::int64_t r, Plot plot) {
  const std::int64_t rr = r * r;
  auto column = [&](std::int64_t y) {
    const std::int64_t room = rr - y * y;
    auto x = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room)));
    while ((x + 1) * x <= room) {
      ++x;
    }
    while (x > 0 && x * (x - 1) > room) {
      --x;
    }
    return std::min(x, r);
  };
  // The last y of the octant: the largest with column(y) >= y, that is 2y^2 - y <= r^2.
  auto lastY = static_cast<std::int64_t>(std::sqrt(static_cast<double>(rr) / 2));
  while ((lastY + 1) * (2 * lastY + 1) <= rr) {
    ++lastY;
  }
  while (lastY > 0 && lastY * (2 * lastY - 1) > rr) {
    --lastY;
  }
  const std::int64_t centre[2] = {cx, cy};
  const std::int64_t size[2] = {kScreenWidth, kScreenHeight};
  // The offset y runs along screen axis `along`, the offset x along the other one.
  for (int along = 0; along < 2; ++along) {
    for (const std::int64_t ySign : {1, -1}) {
      // The offsets y that land on the screen along that axis.
      const std::int64_t c = centre[along];
      const std::int64_t low = ySign > 0 ? -c : c - (size[along] - 1);
      const std::int64_t high = ySign > 0 ? size[along] - 1 - c : c;
      const std::int64_t from = std::max<std::int64_t>(low, 0);
      const std::int64_t to = std::min(high, lastY);
      for (std::int64_t y = from; y <= to; ++y) {
        const std::int64_t x = column(y);
        for (const std::int64_t xSign : {1, -1}) {
          std::int64_t p[2];
          p[along] = c + ySign * y;
          p[1 - along] = centre[1 - along] + xSign * x;
          plot(p[0], p[1]);
        }
      }
    }
  }
}

// The pixels of the small circles, each once, as offsets from the centre: the pause screen
// draws thousands of them a second.
constexpr int kSmallRadius = 8;
struct SmallCircle {
  std::array<std::array<std::int8_t, 2>, 8 * kSmallRadius + 8> offsets{};
  int count = 0;
};

const std::array<SmallCircle, kSmallRadius + 1>& SmallCircles() {
  static const std::array<SmallCircle, kSmallRadius + 1> circles = [] {
    std::array<SmallCircle, kSmallRadius + 1> all{};
    for (int r = 0; r <= kSmallRadius; ++r) {
      constexpr int kSide = 2 * kSmallRadius + 1;
      std::array<bool, kSide * kSide> lit{};
      EachCirclePixel(kScreenWidth / 2, kScreenHeight / 2, r, [&](std::int64_t x, std::int64_t y) {
        lit[static_cast<std::size_t>((y - kScreenHeight / 2 + kSmallRadius) * kSide +
                                     (x - kScreenWidth / 2 + kSmallRadius))] = true;
      });
      SmallCircle& circle = all[static_cast<std::size_t>(r)];
      for (int i = 0; i < kSide * kSide; ++i) {
        if (lit[static_cast<std::size_t>(i)]) {
          circle.offsets[static_cast<std::size_t>(circle.count++)] = {
              static_cast<std::int8_t>(i % kSide - kSmallRadius),
              static_cast<std::int8_t>(i / kSide - kSmallRadius)};
        }
      }
    }
    return all;
  }();
  return circles;
}

}  // namespace

void Graphics::InitGraph() {
  frame_.pixels.fill(0);
  frame_.ChangedAll();
  colour_ = 15;
  fillColour_ = 15;
  currentX_ = currentY_ = 0;
  textLine_ = 0;
  state_ = display_.Open(frame_) ? State::kOn : State::kFailed;
}

void Graphics::RestoreCrtMode() {
  if (state_ == State::kOn) {
    display_.Close();
  }
  state_ = State::kOff;
}

void Graphics::Require() {
  if (state_ != State::kOn) {
    text_.WriteLine(state_ == State::kFailed
                        ? "Graphics error: no graphics display could be opened."
                        : "Graphics error: graphics mode is not on.");
    Halt(1);
  }
}

void Graphics::ClearViewPort() {
  Require();
  frame_.pixels.fill(0);
  frame_.ChangedAll();
  currentX_ = currentY_ = 0;
}

void Graphics::SetColor(int colour) {
  colour_ = static_cast<std::uint8_t>(colour & 15);
}

void Graphics::SetFillStyle(int colour) {
  fillColour_ = static_cast<std::uint8_t>(colour & 15);
}

void Graphics::Bar(int x1, int y1, int x2, int y2) {
  Require();
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, GetMaxX());
  y2 = std::min(y2, GetMaxY());
  if (x1 > x2 || y1 > y2) {
    return;
  }
  for (int y = y1; y <= y2; ++y) {
    FillPixels(frame_.pixels.data() + y * kScreenWidth + x1, static_cast<std::size_t>(x2 - x1 + 1),
               fillColour_);
  }
  frame_.Changed(y1, y2, x1, x2);
}

void Graphics::Rectangle(int x1, int y1, int x2, int y2) {
  Require();
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  // Each side only where it can meet the screen, so that any ints are safe.
  const int left = std::max(x1, 0);
  const int right = std::min(x2, GetMaxX());
  if (left > right) {
    return;  // both sides off to the left or to the right
  }
  // In locals, which the pixel writes cannot change.
  std::uint8_t* const pixels = frame_.pixels.data();
  const std::uint8_t colour = colour_;
  const bool topSide = y1 >= 0 && y1 < kScreenHeight;
  const bool bottomSide = y2 >= 0 && y2 < kScreenHeight;
  const auto length = static_cast<std::size_t>(right - left + 1);
  if (topSide) {
    FillPixels(pixels + y1 * kScreenWidth + left, length, colour);
  }
  if (bottomSide && y2 != y1) {
    FillPixels(pixels + y2 * kScreenWidth + left, length, colour);
  }
  // The sides between the two, where they are on the screen.
  const int top = std::clamp(y1, -1, kScreenHeight) + 1;
  const int bottom = std::clamp(y2, -1, kScreenHeight) - 1;
  const bool leftSide = x1 >= 0;
  const bool rightSide = x2 <= GetMaxX();
  if (top <= bottom && (leftSide || rightSide)) {
    for (int y = top; y <= bottom; ++y) {
      std::uint8_t* row = pixels + y * kScreenWidth;
      if (leftSide)
        row[x1] = colour;
      if (rightSide)
        row[x2] = colour;
    }
    // With the sides between, the rows drawn run unbroken from the first to the last.
    frame_.Changed(topSide ? y1 : top, bottomSide ? y2 : bottom);
  } else if (topSide && bottomSide && y2 > y1 + 1) {
    // Two rows apart: each its own change, so that the rows between keep theirs.
    frame_.Changed(y1, y1);
    frame_.Changed(y2, y2);
  } else if (topSide || bottomSide) {
    frame_.Changed(topSide ? y1 : y2, bottomSide ? y2 : y1);
  }
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  // Bresenham along the longer axis (a), always from its lower end so that both directions give
  // the same pixels. The error starts at da / 2 and each pixel takes db from it; whenever it
  // falls below 0 the line steps along b and the error gets da back. Worked out in closed form
  // for each pixel, so that only the stretch of a that can reach the screen is walked and any
  // ints are safe: i * db < 2^64.
  std::int64_t a1 = x1;
  std::int64_t b1 = y1;
  std::int64_t a2 = x2;
  std::int64_t b2 = y2;
  const bool steep = std::abs(b2 - b1) > std::abs(a2 - a1);
  if (steep) {
    std::swap(a1, b1);
    std::swap(a2, b2);
  }
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const auto da = static_cast<std::uint64_t>(a2 - a1);
  const auto db = static_cast<std::uint64_t>(std::abs(b2 - b1));
  const std::int64_t step = b1 < b2 ? 1 : -1;
  const std::uint64_t half = da / 2;
  const std::int64_t first = std::max<std::int64_t>(a1, 0);
  const std::int64_t last = std::min<std::int64_t>(a2, steep ? GetMaxY() : GetMaxX());
  for (std::int64_t a = first; a <= last; ++a) {
    const std::uint64_t taken = static_cast<std::uint64_t>(a - a1) * db;
    const std::uint64_t steps = taken <= half ? 0 : (taken - half + da - 1) / da;
    const std::int64_t b = b1 + step * static_cast<std::int64_t>(steps);
    if (steep) {
      Plot(b, a, colour_);
    } else {
      Plot(a, b, colour_);
    }
  }
}

void Graphics::Line(int x1, int y1, int x2, int y2) {
  Require();
  DrawLine(x1, y1, x2, y2);
}

void Graphics::MoveTo(int x, int y) {
  currentX_ = x;
  currentY_ = y;
}

void Graphics::LineTo(int x, int y) {
  Require();
  DrawLine(currentX_, currentY_, x, y);
  currentX_ = x;
  currentY_ = y;
}

void Graphics::Circle(int cx, int cy, int radius) {
  Require();
  if (radius < 0) {
    return;
  }
  if (radius <= kSmallRadius) {
    const SmallCircle& circle = SmallCircles()[static_cast<std::size_t>(radius)];
    for (int i = 0; i < circle.count; ++i) {
      const auto [dx, dy] = circle.offsets[static_cast<std::size_t>(i)];
      Plot(std::int64_t{cx} + dx, std::int64_t{cy} + dy, colour_);
    }
    return;
  }
  EachCirclePixel(cx, cy, radius, [&](std::int64_t x, std::int64_t y) { Plot(x, y, colour_); });
}

void Graphics::PutPixel(int x, int y, int colour) {
  Require();
  Plot(x, y, static_cast<std::uint8_t>(colour & 15));
}

int Graphics::GetPixel(int x, int y) {
  Require();
  return Framebuffer::Inside(x, y) ? frame_.At(x, y) : 0;
}

void Graphics::PutImage(int x, int y, std::span<const std::uint8_t> image) {
  Require();
  if (image.size() < kImageHeaderSize) {
    return;
  }
  const std::size_t width = std::size_t{ImageWidthWord(image)} + 1;
  const std::size_t height = std::size_t{ImageHeightWord(image)} + 1;
  const std::size_t planeRow = ImageBytesPerPlaneRow(width);
  const std::size_t rowBytes = 4 * planeRow;
  const std::size_t rows = std::min(height, (image.size() - kImageHeaderSize) / rowBytes);
  // Only the part on the screen, in 64 bits so that any ints are safe.
  const std::int64_t left = std::max(x, 0);
  const std::int64_t top = std::max(y, 0);
  const std::int64_t right =
      std::min<std::int64_t>(std::int64_t{x} + static_cast<std::int64_t>(width) - 1, GetMaxX());
  const std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{y} + static_cast<std::int64_t>(rows) - 1, GetMaxY());
  if (left > right || top > bottom) {
    return;
  }
  // Each row from the plane byte that holds the first pixel on the screen, `skip` pixels into
  // it, to the one that holds the last.
  const auto firstCol = static_cast<std::size_t>(left - x);
  const std::size_t skip = firstCol % 8;
  const auto count = static_cast<std::size_t>(right - left + 1);
  const std::uint8_t* const first = image.data() + kImageHeaderSize + firstCol / 8;
  for (std::int64_t py = top; py <= bottom; ++py) {
    DecodeRow(first + static_cast<std::size_t>(py - y) * rowBytes, planeRow, skip, count,
              frame_.pixels.data() + py * kScreenWidth + left);
  }
  frame_.Changed(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(left),
                 static_cast<int>(right));
}

void Graphics::GetImage(int x1, int y1, int x2, int y2, std::span<std::uint8_t> block) {
  Require();
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  // The header words hold 16 bits. A rectangle too wide or tall for them is stored as far as
  // its header describes it, from the top-left corner, so that a block always reads back as
  // the image its header claims.
  const auto widthWord = static_cast<std::uint16_t>(std::int64_t{x2} - x1);
  const auto heightWord = static_cast<std::uint16_t>(std::int64_t{y2} - y1);
  const std::size_t width = std::size_t{widthWord} + 1;
  const std::size_t height = std::size_t{heightWord} + 1;
  const std::size_t planeRow = ImageBytesPerPlaneRow(width);
  const std::size_t size = std::min(ImageDataSize(width, height), block.size());
  const std::uint8_t header[kImageHeaderSize] = {
      static_cast<std::uint8_t>(widthWord & 0xFF), static_cast<std::uint8_t>(widthWord >> 8),
      static_cast<std::uint8_t>(heightWord & 0xFF), static_cast<std::uint8_t>(heightWord >> 8)};
  std::copy_n(header, std::min(kImageHeaderSize, size), block.begin());
  // Byte by byte, so that the work ends with the block whatever the rectangle.
  for (std::size_t offset = kImageHeaderSize; offset < size; ++offset) {
    const std::size_t index = offset - kImageHeaderSize;
    const std::size_t row = index / (4 * planeRow);
    const std::size_t plane = index / planeRow % 4;
    const std::size_t byte = index % planeRow;
    const std::int64_t py = std::int64_t{y1} + static_cast<std::int64_t>(row);
    std::uint8_t bits = 0;
    // The bits past the width belong to no pixel and stay 0.
    for (std::size_t bit = 0; bit < 8 && byte * 8 + bit < width; ++bit) {
      const std::int64_t px = std::int64_t{x1} + static_cast<std::int64_t>(byte * 8 + bit);
      const std::uint8_t colour = Framebuffer::Inside(px, py)
                                      ? frame_.At(static_cast<int>(px), static_cast<int>(py))
                                      : std::uint8_t{0};
      bits |= static_cast<std::uint8_t>(((colour >> plane) & 1) << (7 - bit));
    }
    block[offset] = bits;
  }
}

void Graphics::DrawText(int x, int y, std::string_view text, std::uint8_t colour, bool cells) {
  std::int64_t left = x;
  for (char c : text) {
    if (left > GetMaxX()) {
      break;  // the rest lies past the right edge
    }
    const Glyph8x8& glyph = Font8x8(static_cast<std::uint8_t>(c));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if ((glyph[row] >> (7 - col)) & 1) {
          Plot(left + col, std::int64_t{y} + row, colour);
        } else if (cells) {
          Plot(left + col, std::int64_t{y} + row, 0);
        }
      }
    }
    left += 8;
  }
}

void Graphics::OutTextXY(int x, int y, std::string_view text) {
  Require();
  DrawText(x, y, text, colour_, false);
}

void Graphics::WriteTextLine(std::string_view line) {
  if (state_ != State::kOn) {
    return;
  }
  const int y = (textLine_ % (kScreenHeight / 8)) * 8;
  DrawText(0, y, line, 15, true);
  ++textLine_;
}

}  // namespace platform
