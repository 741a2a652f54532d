/*
 * Checks the 8 x 8 bitmap font from the bytes of its glyphs alone, with no screen involved. Most
 * of the tests walk ranges of character codes and hold the glyphs to general rules: which codes
 * are blank, that drawn glyphs differ from one another, and which rows and columns may carry ink.
 * The last test compares two glyphs bit for bit with drawn art that FromArt turns into row bytes,
 * which settles the order of rows and bits.
 */
#include "platform/font8x8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

namespace {

using platform::Font8x8;
using platform::Glyph8x8;

const Glyph8x8& Glyph(int code) {
  return Font8x8(static_cast<std::uint8_t>(code));
}

bool IsBlank(const Glyph8x8& glyph) {
  for (std::uint8_t row : glyph) {
    if (row != 0) {
      return false;
    }
  }
  return true;
}

// Column 0 becomes the top bit, since 0x80 is shifted right by the column: ".#####.." sets bits 6
// down to 2 and gives 0x7C. Each string must have at least eight characters, because it is indexed
// without a check.
Glyph8x8 FromArt(const std::string_view (&rows)[8]) {
  Glyph8x8 glyph{};
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      if (rows[row][col] == '#') {
        glyph[row] |= static_cast<std::uint8_t>(0x80 >> col);
      }
    }
  }
  return glyph;
}

TEST(Font8x8, SpaceAndCodesOutsidePrintableAsciiAreBlank) {
  for (int code = 0; code < 256; ++code) {
    // Space (32) and 127 are not skipped, so both must be blank.
    if (code > ' ' && code < 127) {
      continue;
    }
    EXPECT_TRUE(IsBlank(Glyph(code))) << "code " << code;
  }
}

TEST(Font8x8, EveryPrintableGlyphIsDrawnAndUnlikeAnyOther) {
  std::map<Glyph8x8, int> seen;
  for (int code = '!'; code <= '~'; ++code) {
    EXPECT_FALSE(IsBlank(Glyph(code))) << "'" << static_cast<char>(code) << "'";
    // emplace keeps the first entry when the same eight rows come again, so `it` then names the
    // earlier character that this one duplicates.
    const auto [it, inserted] = seen.emplace(Glyph(code), code);
    EXPECT_TRUE(inserted) << "'" << static_cast<char>(code) << "' looks like '"
                          << static_cast<char>(it->second) << "'";
  }
}

TEST(Font8x8, RightmostColumnIsClearSoNeighboursNeverTouch) {
  for (int code = 0; code < 256; ++code) {
    for (int row = 0; row < 8; ++row) {
      EXPECT_EQ(Glyph(code)[row] & 1, 0) << "code " << code << ", row " << row;
    }
  }
}

TEST(Font8x8, OnlyDescendersReachTheBottomRow) {
  constexpr std::string_view kDescenders = "gjpqy,;_";
  for (int code = '!'; code <= '~'; ++code) {
    const bool descends = kDescenders.find(static_cast<char>(code)) != std::string_view::npos;
    // The comparison works both ways: a listed character must ink row 7 and an unlisted one must
    // not.
    EXPECT_EQ(Glyph(code)[7] != 0, descends) << "'" << static_cast<char>(code) << "'";
  }
}

// The rows a glyph inks must run exactly from `top` to `bottom`; this catches art drawn a row
// too high or too low.
TEST(Font8x8, LettersAndDigitsSitOnTheBaseline) {
  struct Case {
    std::string_view chars;
    int top;
    int bottom;
  };
  const Case cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0, 6},
      {"bdfhiklt", 0, 6},
      {"acemnorsuvwxz", 2, 6},
      {"gpqy", 2, 7},
      {"j", 0, 7},
  };
  for (const Case& c : cases) {
    for (char ch : c.chars) {
      const Glyph8x8& glyph = Glyph(static_cast<unsigned char>(ch));
      // Starting outside the rows on either side lets the first inked row set both; a blank glyph
      // would keep 8 and -1, which match no case.
      int top = 8;
      int bottom = -1;
      for (int row = 0; row < 8; ++row) {
        if (glyph[row] != 0) {
          top = std::min(top, row);
          bottom = std::max(bottom, row);
        }
      }
      EXPECT_EQ(top, c.top) << "'" << ch << "'";
      EXPECT_EQ(bottom, c.bottom) << "'" << ch << "'";
    }
  }
}

// Lopsided glyphs, so a mirrored bit order or a swapped row shows.
TEST(Font8x8, GlyphsMatchTheirArtWithTheLeftmostPixelInTheTopBit) {
  // clang-format off
  const std::string_view f[8] = {".#####..",
                                 ".#......",
                                 ".#......",
                                 ".####...",
                                 ".#......",
                                 ".#......",
                                 ".#......",
                                 "........"};
  const std::string_view g[8] = {"........",
                                 "........",
                                 "..####..",
                                 ".#...#..",
                                 ".#...#..",
                                 "..####..",
                                 ".....#..",
                                 "..###..."};
  // clang-format on
  EXPECT_EQ(Glyph('F'), FromArt(f));
  EXPECT_EQ(Glyph('g'), FromArt(g));
}

}  // namespace
