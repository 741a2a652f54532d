#include "mkicons/icon.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "mkassets/stones.h"

namespace icons {

namespace {

// The stones the icon shows, left to right, top to bottom.
constexpr std::array<int, 4> kIconStones = {4, 2, 1, 6};

// How much of art pixel `a` lies in output pixel `o`, when `n` art pixels span `size` output
// pixels: the overlap of [a, a + 1) with [o * n / size, (o + 1) * n / size), in units of
// 1 / size of an art pixel so that it stays exact.
long Overlap(int a, int o, int n, int size) {
  const long from = std::max(static_cast<long>(a) * size, static_cast<long>(o) * n);
  const long to = std::min(static_cast<long>(a + 1) * size, static_cast<long>(o + 1) * n);
  return std::max(0L, to - from);
}

}  // namespace

IconArt Art() {
  const int side = 2 * assets::kStoneSize + 1;
  IconArt art{assets::PixelGrid(side, side), assets::PixelGrid(side, side)};
  const assets::PixelGrid shape = assets::StoneShape();
  for (int i = 0; i < static_cast<int>(kIconStones.size()); ++i) {
    const int left = (i % 2) * (assets::kStoneSize + 1);
    const int top = (i / 2) * (assets::kStoneSize + 1);
    art.colours.Overlay(assets::Stone(kIconStones[i]), left, top);
    art.shape.Overlay(shape, left, top);
  }
  return art;
}

platform::headless::RgbaImage Scaled(const IconArt& art, int size) {
  const int n = art.colours.width;
  platform::headless::RgbaImage image{size, size, std::vector<std::uint8_t>(4 * size * size)};
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      // Colours are weighed by how opaque they are, so the transparent edge does not darken
      // the stones.
      long sum[3] = {0, 0, 0};
      long opaque = 0;
      for (int ay = oy * n / size; ay < n && ay * size < (oy + 1) * n; ++ay) {
        const long wy = Overlap(ay, oy, n, size);
        for (int ax = ox * n / size; ax < n && ax * size < (ox + 1) * n; ++ax) {
          if (art.shape.At(ax, ay) == 0) {
            continue;
          }
          const long w = wy * Overlap(ax, ox, n, size);
          const platform::Rgb& rgb = platform::kPalette[art.colours.At(ax, ay)];
          sum[0] += w * rgb.r;
          sum[1] += w * rgb.g;
          sum[2] += w * rgb.b;
          opaque += w;
        }
      }
      std::uint8_t* pixel = &image.pixels[4 * (oy * size + ox)];
      if (opaque == 0) {
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        pixel[c] = static_cast<std::uint8_t>((sum[c] + opaque / 2) / opaque);
      }
      const long whole = static_cast<long>(n) * n;
      pixel[3] = static_cast<std::uint8_t>((opaque * 255 + whole / 2) / whole);
    }
  }
  return image;
}

bool WriteIcons(const std::string& dir, std::string& error) {
  const IconArt art = Art();
  for (const int size : kIconSizes) {
    const std::string side = std::to_string(size);
    const std::filesystem::path apps = std::filesystem::path(dir) / (side + "x" + side) / "apps";
    std::error_code failed;
    std::filesystem::create_directories(apps, failed);
    if (failed) {
      error = apps.string() + ": " + failed.message();
      return false;
    }
    const std::string path = (apps / "tolvo.png").string();
    if (!platform::headless::WriteRgbaPng(path, Scaled(art, size), error)) {
      error = path + ": " + error;
      return false;
    }
  }
  return true;
}

std::string WindowIconSource() {
  const platform::headless::RgbaImage image = Scaled(Art(), kWindowIconSize);
  std::string source =
      "// Made by mkicons: the game's icon for the windows, " + std::to_string(kWindowIconSize) +
      " pixels square.\n#include \"apps/window_icon.h\"\n\nnamespace apps {\n\n"
      "const int kWindowIconSize = " +
      std::to_string(kWindowIconSize) + ";\nconst std::uint8_t kWindowIconPixels[] = {";
  constexpr std::string_view kDigits = "0123456789abcdef";
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    source += i % 16 == 0 ? "\n    0x" : " 0x";
    source += kDigits[image.pixels[i] >> 4];
    source += kDigits[image.pixels[i] & 15];
    source += ',';
  }
  source += "\n};\n\n}  // namespace apps\n";
  return source;
}

bool WriteWindowIconSource(const std::string& path, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << WindowIconSource();
  out.close();
  if (!out) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace icons
