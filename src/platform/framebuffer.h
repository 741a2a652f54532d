#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// The 640 x 480 screen as colour numbers 0..15, row after row from the top. `version` grows
// with every change, so a backend can tell whether there is anything new to show, and
// `rowVersion` holds for each row the version that last changed it, so a backend can show only
// the rows that changed since it last looked. `changedColumns` has for each row a bit for each
// 16 pixels wide column written since a backend last took them (bit c: x from 16c to 16c + 15),
// so that one can look at only those.
struct Framebuffer {
  static constexpr int kColumnWidth = 16;
  static constexpr std::uint64_t kAllColumns =
      (std::uint64_t{1} << (kScreenWidth / kColumnWidth)) - 1;

  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
  std::uint64_t version = 0;
  std::array<std::uint64_t, kScreenHeight> rowVersion{};
  std::array<std::uint64_t, kScreenHeight> changedColumns{};

  // Takes 64 bits, where sums and differences of any ints fit.
  [[nodiscard]] static constexpr bool Inside(std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight;
  }
  [[nodiscard]] std::uint8_t At(int x, int y) const { return pixels[y * kScreenWidth + x]; }
  void Set(int x, int y, std::uint8_t colour) {
    pixels[y * kScreenWidth + x] = colour;
    rowVersion[y] = ++version;
    changedColumns[y] |= std::uint64_t{1} << (x / kColumnWidth);
  }
  // One change of rows top..bottom (inside the screen), after their pixels were written; of
  // the pixels from `left` to `right` only, when told.
  void Changed(int top, int bottom, int left = 0, int right = kScreenWidth - 1) {
    ++version;
    const std::uint64_t columns =
        (kAllColumns >> (kScreenWidth / kColumnWidth - 1 - right / kColumnWidth)) &
        ~((std::uint64_t{1} << (left / kColumnWidth)) - 1);
    for (int y = top; y <= bottom; ++y) {
      rowVersion[y] = version;
      changedColumns[y] |= columns;
    }
  }
  void ChangedAll() { Changed(0, kScreenHeight - 1); }
};

// The default 16-colour EGA/VGA palette as 8-bit red, green, blue.
struct Rgb {
  std::uint8_t r, g, b;
};
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 light grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

}  // namespace platform
