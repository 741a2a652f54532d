#pragma once

#include "mkassets/pixel_grid.h"
#include "pictures/picture.h"

namespace assets {

// The picture font: a glyph for each character code from kFirstGlyph to kLastGlyph. Text
// advances kGlyphWidth pixels a character; a glyph keeps its last column (and the row below its
// box) clear, so letters and lines stay apart.
inline constexpr int kFirstGlyph = pictures::kFirstGlyphCode;
inline constexpr int kLastGlyph = pictures::kLastGlyphCode;
inline constexpr int kGlyphCount = static_cast<int>(pictures::kGlyphCount);
inline constexpr int kGlyphWidth = 12;
inline constexpr int kGlyphHeight = 11;

// The marks around a menu option that can be changed: before it, pointing left, and after it.
inline constexpr int kLeftMark = 127;
inline constexpr int kRightMark = 128;

// The glyph of `code` (kFirstGlyph..kLastGlyph), in its colours on black.
PixelGrid Glyph(int code);

}  // namespace assets
