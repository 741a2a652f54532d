/*
 * Draws the title picture: each letter is built as a mask of the same size, then shaded and placed
 * on one shared grid. The frame is painted first, then the letters from left to right, then the
 * row of stones below them. Letters take their tones from the stones' own colour numbers, so a
 * change to those colours shows in both.
 */
#include "mkassets/title.h"

#include <array>

#include "mkassets/shading.h"
#include "mkassets/stones.h"

namespace assets {

namespace {

constexpr int kLetterWidth = 46;
constexpr int kLetterHeight = 96;
constexpr int kStroke = 15;
constexpr int kLetterGap = 8;
constexpr int kLettersTop = 20;
constexpr int kLetterBevel = 4;
constexpr int kStonesTop = 132;
constexpr int kStoneStep = 24;

// The ranges are half-open: x2 and y2 are excluded, so Rect(0, 0, 46, 15) fills rows 0 to 14.
PixelGrid Rect(int x1, int y1, int x2, int y2) {
  PixelGrid mask(kLetterWidth, kLetterHeight);
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      mask.Set(x, y, 1);
  return mask;
}

PixelGrid LetterT() {
  // Integer division gives 31 / 2 = 15, so the stem covers columns 15 to 29, with 15 columns to
  // its left and 16 to its right.
  const int stem = (kLetterWidth - kStroke) / 2;
  return Union(Rect(0, 0, kLetterWidth, kStroke), Rect(stem, 0, stem + kStroke, kLetterHeight));
}

PixelGrid LetterO() {
  // Minus works on masks of one size, so the 16 x 66 hole is first set into a letter-sized grid,
  // 15 pixels in from each side.
  PixelGrid hole(kLetterWidth, kLetterHeight);
  hole.Overlay(RoundedRect(kLetterWidth - 2 * kStroke, kLetterHeight - 2 * kStroke, 6), kStroke,
               kStroke);
  return Minus(RoundedRect(kLetterWidth, kLetterHeight, 20), hole);
}

PixelGrid LetterL() {
  return Union(Rect(0, 0, kStroke, kLetterHeight),
               Rect(0, kLetterHeight - kStroke, kLetterWidth, kLetterHeight));
}

PixelGrid LetterV() {
  const double w = kLetterWidth;
  const double h = kLetterHeight;
  const double s = kStroke + 1;
  // Pixel centres are whole numbers, so the outline runs along the half pixels: -0.5 is the outer
  // edge of column 0. The foot spans 14.5 to 30.5, centred on 22.5 like the letter.
  return Polygon(kLetterWidth, kLetterHeight,
                 {{-0.5, -0.5},
                  {s - 0.5, -0.5},
                  {w / 2 - 0.5, h - 28},
                  {w - s - 0.5, -0.5},
                  {w - 0.5, -0.5},
                  {w / 2 + 7.5, h - 0.5},
                  {w / 2 - 8.5, h - 0.5}});
}

// A frame of two thin rounded lines.
void DrawFrame(PixelGrid& title) {
  for (const auto& [inset, colour] :
       {std::pair{0, std::uint8_t{1}}, std::pair{3, std::uint8_t{8}}}) {
    const int w = kTitleWidth - 2 * inset;
    const int h = kTitleHeight - 2 * inset;
    // The radius shrinks with the inset, 10 then 7, which keeps the corners of both lines
    // concentric.
    const PixelGrid outer = RoundedRect(w, h, 10 - inset);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // An edge pixel is inside with at least one of its four neighbours outside; on the border
        // this needs At to read 0 beyond the mask.
        const bool edge =
            outer.At(x, y) != 0 && (outer.At(x - 1, y) == 0 || outer.At(x + 1, y) == 0 ||
                                    outer.At(x, y - 1) == 0 || outer.At(x, y + 1) == 0);
        if (edge) {
          title.Set(inset + x, inset + y, colour);
        }
      }
    }
  }
}

}  // namespace

PixelGrid Title() {
  PixelGrid title(kTitleWidth, kTitleHeight);
  DrawFrame(title);

  struct Letter {
    PixelGrid mask;
    int colour;
  };
  const std::array<Letter, 5> letters = {{
      {LetterT(), 4},
      {LetterO(), 6},
      {LetterL(), 2},
      {LetterV(), 3},
      {LetterO(), 1},
  }};
  const int lettersWidth = 5 * kLetterWidth + 4 * kLetterGap;
  // The letters take 5 * 46 + 4 * 8 = 262 pixels, so the first starts at (288 - 262) / 2 = 13.
  int x = (kTitleWidth - lettersWidth) / 2;
  for (const Letter& letter : letters) {
    // A drop shadow, then the letter over it.
    for (int y = 0; y < kLetterHeight; ++y)
      for (int col = 0; col < kLetterWidth; ++col)
        if (letter.mask.At(col, y) != 0)
          title.Set(x + col + 3, kLettersTop + y + 3, 8);
    PaintBevelled(letter.mask, kLetterBevel, StoneTones(letter.colour), title, x, kLettersTop);
    // A glint where the light first strikes the letter's top, as on the stones.
    int first = 0;
    // Finds the leftmost inside column of row 2, which moves the glint in past the O's rounded
    // corner. Each mask must have a pixel in that row, as nothing else ends the loop.
    while (letter.mask.At(first, 2) == 0) {
      ++first;
    }
    for (const auto& [gx, gy] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}}) {
      title.Set(x + first + gx, kLettersTop + gy, 15);
    }
    x += kLetterWidth + kLetterGap;
  }

  // The last stone adds its own width, not a step: 6 * 24 + 19 = 163 for seven stones.
  const int stonesWidth = (kStoneCount - 1) * kStoneStep + kStoneSize;
  for (int k = 1; k <= kStoneCount; ++k) {
    title.Overlay(Stone(k), (kTitleWidth - stonesWidth) / 2 + (k - 1) * kStoneStep, kStonesTop);
  }
  return title;
}

}  // namespace assets
