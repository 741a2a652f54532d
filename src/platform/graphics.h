#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/text_screen.h"

namespace platform {

// The backend's screen: it enters and leaves graphics mode and shows the framebuffer.
class Display {
 public:
  virtual ~Display() = default;
  // Enters graphics mode showing `frame`; false when no graphics display can be had. A program
  // may start graphics again while it is on (the editors do), so this may come twice. The
  // backend may take the frame's changed columns as it shows them.
  [[nodiscard]] virtual bool Open(Framebuffer& frame) = 0;
  // Back to the text mode of before.
  virtual void Close() = 0;
  // Holds an animation to the display's pace: returns once a frame's time (1/60 s) has passed
  // since the last call. A backend without real time returns at once.
  virtual void PaceFrame() {}
};

// The graphics library: the drawing code every backend shares, over one framebuffer, clipped to
// the screen. Coordinates are pixels from the top-left corner; colours are 0..15.
//
// When graphics could not start, the first drawing operation ends the program with exit status
// 1 and a one-line message on the text screen.
class Graphics {
 public:
  Graphics(Display& display, TextScreen& text) : display_(display), text_(text) {}

  // Starts graphics mode: clears the screen, colour and fill colour 15, current point (0, 0).
  void InitGraph();
  // Back to text mode.
  void RestoreCrtMode();
  [[nodiscard]] bool InGraphicsMode() const { return state_ == State::kOn; }

  [[nodiscard]] int GetMaxX() const { return kScreenWidth - 1; }
  [[nodiscard]] int GetMaxY() const { return kScreenHeight - 1; }

  void ClearViewPort();
  void SetColor(int colour);
  [[nodiscard]] int GetColor() const { return colour_; }
  // Solid fill in `colour`, the only fill pattern the programs use.
  void SetFillStyle(int colour);

  // A solid bar in the fill colour; both corners included, in any order.
  void Bar(int x1, int y1, int x2, int y2);
  // The outline in the drawing colour; both corners included, in any order.
  void Rectangle(int x1, int y1, int x2, int y2);
  // A line in the drawing colour with both end points; the same pixels either way round.
  void Line(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  // A line from the current point, which then moves to (x, y).
  void LineTo(int x, int y);
  // The circle of `radius` around (x, y) in the drawing colour (square pixels).
  void Circle(int x, int y, int radius);
  void PutPixel(int x, int y, int colour);
  // 0 outside the screen.
  [[nodiscard]] int GetPixel(int x, int y);

  // Draws a stored image (see image.h) with its top-left pixel at (x, y), each of its pixels
  // replacing the one under it. Only whole rows that `image` holds are drawn, whatever the
  // header claims.
  void PutImage(int x, int y, std::span<const std::uint8_t> image);
  // Stores the rectangle with both corners, in any order, into `block`: header words of the
  // larger coordinate minus the smaller (kept to 16 bits; the pixels follow what the header
  // words say), then the pixels (0 off the screen). Writes nothing beyond the pixel data, nor
  // beyond the end of `block`.
  void GetImage(int x1, int y1, int x2, int y2, std::span<std::uint8_t> block);

  // Text in the built-in 8 x 8 font, in the drawing colour, (x, y) its top-left corner; only
  // the glyphs' set pixels are drawn.
  void OutTextXY(int x, int y, std::string_view text);

  [[nodiscard]] const Framebuffer& Frame() const { return frame_; }
  // Waits for the next animation frame, so that an animation runs at the same speed on every
  // machine; draws nothing.
  void PaceFrame() { display_.PaceFrame(); }

  // Writes a line on the graphics screen below the last one so written, as the BIOS does for a
  // program that writes text in graphics mode: white glyphs on black cells. Needs no check.
  void WriteTextLine(std::string_view line);

 private:
  enum class State { kOff, kOn, kFailed };

  void Require();  // the deferred failure of a graphics start-up
  // A pixel given in 64 bits; nothing off the screen.
  void Plot(std::int64_t x, std::int64_t y, std::uint8_t colour) {
    if (Framebuffer::Inside(x, y)) {
      frame_.Set(static_cast<int>(x), static_cast<int>(y), colour);
    }
  }
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawText(int x, int y, std::string_view text, std::uint8_t colour, bool cells);

  Display& display_;
  TextScreen& text_;
  Framebuffer frame_;
  State state_ = State::kOff;
  std::uint8_t colour_ = 15;
  std::uint8_t fillColour_ = 15;
  int currentX_ = 0;
  int currentY_ = 0;
  int textLine_ = 0;
};

}  // namespace platform
