#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/font8x8.h"
#include "platform/image.h"
#include "platform/program_end.h"

namespace platform {

void Graphics::InitGraph() {
  frame_.pixels.fill(0);
  ++frame_.version;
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
  ++frame_.version;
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
    std::uint8_t* row = frame_.pixels.data() + y * kScreenWidth;
    std::fill(row + x1, row + x2 + 1, fillColour_);
  }
  ++frame_.version;
}

void Graphics::Rectangle(int x1, int y1, int x2, int y2) {
  Require();
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  for (int x = x1; x <= x2; ++x) {
    Plot(x, y1, colour_);
    Plot(x, y2, colour_);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    Plot(x1, y, colour_);
    Plot(x2, y, colour_);
  }
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  // Bresenham, always walked from the same end so that both directions give the same pixels.
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  const int step = y1 < y2 ? 1 : -1;
  int error = dx / 2;
  int y = y1;
  for (int x = x1; x <= x2; ++x) {
    if (steep) {
      Plot(y, x, colour_);
    } else {
      Plot(x, y, colour_);
    }
    error -= dy;
    if (error < 0) {
      y += step;
      error += dx;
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
  // Midpoint circle: the eight octants of each point of the first one.
  int x = radius;
  int y = 0;
  int decision = 1 - radius;
  while (x >= y) {
    const int points[8][2] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                              {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : points) {
      Plot(cx + p[0], cy + p[1], colour_);
    }
    ++y;
    if (decision <= 0) {
      decision += 2 * y + 1;
    } else {
      --x;
      decision += 2 * (y - x) + 1;
    }
  }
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
  const std::size_t width = std::size_t{ImageWidthWord(image)} + 1;
  const std::size_t height = std::size_t{ImageHeightWord(image)} + 1;
  const std::size_t planeRow = ImageBytesPerPlaneRow(width);
  const std::size_t rowBytes = 4 * planeRow;
  if (image.size() < kImageHeaderSize) {
    return;
  }
  const std::size_t wholeRows = (image.size() - kImageHeaderSize) / rowBytes;
  const std::size_t rows = std::min(height, wholeRows);
  for (std::size_t row = 0; row < rows; ++row) {
    const int py = y + static_cast<int>(row);
    if (py < 0 || py >= kScreenHeight) {
      continue;
    }
    const std::uint8_t* data = image.data() + kImageHeaderSize + row * rowBytes;
    for (std::size_t col = 0; col < width; ++col) {
      const int px = x + static_cast<int>(col);
      if (px < 0 || px >= kScreenWidth) {
        continue;
      }
      const std::size_t byte = col / 8;
      const int shift = 7 - static_cast<int>(col % 8);
      std::uint8_t colour = 0;
      for (int plane = 0; plane < 4; ++plane) {
        colour |=
            static_cast<std::uint8_t>(((data[plane * planeRow + byte] >> shift) & 1) << plane);
      }
      frame_.Set(px, py, colour);
    }
  }
}

void Graphics::GetImage(int x1, int y1, int x2, int y2, std::span<std::uint8_t> block) {
  Require();
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  const std::size_t width = static_cast<std::size_t>(x2 - x1) + 1;
  const std::size_t height = static_cast<std::size_t>(y2 - y1) + 1;
  const std::size_t planeRow = ImageBytesPerPlaneRow(width);
  const std::size_t size = std::min(ImageDataSize(width, height), block.size());
  auto put = [&](std::size_t offset, std::uint8_t value) {
    if (offset < size) {
      block[offset] = value;
    }
  };
  const auto widthWord = static_cast<std::uint16_t>(x2 - x1);
  const auto heightWord = static_cast<std::uint16_t>(y2 - y1);
  put(0, static_cast<std::uint8_t>(widthWord & 0xFF));
  put(1, static_cast<std::uint8_t>(widthWord >> 8));
  put(2, static_cast<std::uint8_t>(heightWord & 0xFF));
  put(3, static_cast<std::uint8_t>(heightWord >> 8));
  for (std::size_t row = 0; row < height; ++row) {
    const std::size_t rowStart = kImageHeaderSize + row * 4 * planeRow;
    if (rowStart >= size) {
      break;
    }
    for (std::size_t plane = 0; plane < 4; ++plane) {
      for (std::size_t byte = 0; byte < planeRow; ++byte) {
        std::uint8_t bits = 0;
        for (std::size_t bit = 0; bit < 8; ++bit) {
          const std::size_t col = byte * 8 + bit;
          if (col >= width) {
            break;  // the bits past the width belong to no pixel
          }
          const int px = x1 + static_cast<int>(col);
          const int py = y1 + static_cast<int>(row);
          const std::uint8_t colour = Framebuffer::Inside(px, py) ? frame_.At(px, py) : 0;
          bits |= static_cast<std::uint8_t>(((colour >> plane) & 1) << (7 - bit));
        }
        put(rowStart + plane * planeRow + byte, bits);
      }
    }
  }
}

void Graphics::DrawText(int x, int y, std::string_view text, std::uint8_t colour, bool cells) {
  for (char c : text) {
    const Glyph8x8& glyph = Font8x8(static_cast<std::uint8_t>(c));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if ((glyph[row] >> (7 - col)) & 1) {
          Plot(x + col, y + row, colour);
        } else if (cells) {
          Plot(x + col, y + row, 0);
        }
      }
    }
    x += 8;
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
