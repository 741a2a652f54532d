/*
 * Builds one small picture of four stones, kept as a colour grid with a separate shape mask, and
 * turns it into icons of many sizes. Art draws the picture once, and Scaled averages it down or up
 * to a square RGBA image, which the rest start from. Those images are written as PNG files in
 * per-size directories, laid over a solid background for some web icons, packed as PNGs into a
 * favicon, or printed as C++ source. The writers return false at the first failure with a message
 * in `error`, and files written before it stay in place.
 */
#include "mkicons/icon.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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
  // With 39 art pixels over 16 output pixels, art pixel 2 covers 32..48 and output pixel 0 covers
  // 0..39, so they share 7; the other 9 fall to output pixel 1. Pixels that don't meet give a
  // negative difference, held at 0.
  const long from = std::max(static_cast<long>(a) * size, static_cast<long>(o) * n);
  const long to = std::min(static_cast<long>(a + 1) * size, static_cast<long>(o + 1) * n);
  return std::max(0L, to - from);
}

}  // namespace

// Two stones of 19 and a clear line between them make a side of 39, with stones starting at 0 and
// 20. The shape mask is needed because Overlay skips colour 0: a black pixel inside a stone looks
// the same in `colours` as the background, and only `shape` tells that it is opaque.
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

// Area averaging: each output pixel takes the art pixels it overlaps, weighted by the shared area.
// The colours come out not multiplied by alpha, which is what the blend in OnBackground expects.
platform::headless::RgbaImage Scaled(const IconArt& art, int size) {
  const int n = art.colours.width;
  platform::headless::RgbaImage image{size, size, std::vector<std::uint8_t>(4 * size * size)};
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      // Colours are weighed by how opaque they are, so the transparent edge does not darken
      // the stones.
      long sum[3] = {0, 0, 0};
      long opaque = 0;
      // The division rounds down to the first art pixel that touches this output pixel, and the
      // loop ends at the first one starting at or beyond its far edge.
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
      // Nothing opaque here: the pixel stays all zero, fully transparent, and the division by
      // `opaque` below is avoided.
      if (opaque == 0) {
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        pixel[c] = static_cast<std::uint8_t>((sum[c] + opaque / 2) / opaque);
      }
      // An output pixel is n units long each way, so full cover adds up to n * n, 1521 for a side
      // of 39. Alpha is the opaque part of that, rounded to the nearest of 0..255.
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

// `inner` must not exceed `size`, or the stones would be written outside the image. When the
// difference is odd, the spare pixel goes to the right and bottom.
platform::headless::RgbaImage OnBackground(const IconArt& art, int size, int inner,
                                           platform::Rgb background) {
  platform::headless::RgbaImage image{size, size, std::vector<std::uint8_t>(4 * size * size)};
  for (int i = 0; i < size * size; ++i) {
    std::uint8_t* pixel = &image.pixels[4 * i];
    pixel[0] = background.r;
    pixel[1] = background.g;
    pixel[2] = background.b;
    pixel[3] = 255;
  }
  const platform::headless::RgbaImage stones = Scaled(art, inner);
  const int at = (size - inner) / 2;
  for (int y = 0; y < inner; ++y) {
    for (int x = 0; x < inner; ++x) {
      const std::uint8_t* over = &stones.pixels[4 * (y * inner + x)];
      std::uint8_t* pixel = &image.pixels[4 * ((at + y) * size + at + x)];
      for (int c = 0; c < 3; ++c) {
        // Adding 127 before dividing by 255 rounds to nearest: 200 at alpha 128 over black gives
        // 25727 / 255 = 100. Alpha is left at 255, so the result is opaque throughout.
        pixel[c] =
            static_cast<std::uint8_t>((over[c] * over[3] + pixel[c] * (255 - over[3]) + 127) / 255);
      }
    }
  }
  return image;
}

platform::headless::RgbaImage WebIconImage(const IconArt& art, const WebIcon& icon) {
  constexpr platform::Rgb kPageBlack = {0, 0, 0};
  switch (icon.kind) {
    case WebIconKind::kMaskable:
      // A mask may cut away all but the circle of 0.4 of the side around the middle; a square
      // of 0.55 of the side has its corners within it.
      return OnBackground(art, icon.size, icon.size * 11 / 20, kPageBlack);
    case WebIconKind::kTile:
      // Multiplying before dividing keeps the integer fraction: a side of 180 gives stones of 150
      // with a margin of 15 all round.
      return OnBackground(art, icon.size, icon.size * 5 / 6, kPageBlack);
    case WebIconKind::kPlain:
      break;
  }
  return Scaled(art, icon.size);
}

namespace {

void PutLittle16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutLittle32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutLittle16(out, value & 0xFFFF);
  PutLittle16(out, value >> 16);
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                std::string& error) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             &std::fclose);
  // The flush brings out errors in buffered data while they can still be reported, since the
  // result of the closing fclose is dropped.
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

// `sizes` must hold the side of each PNG in the same order as `pngs`. All directory entries come
// first, then the images in entry order, because the offsets are computed on that layout.
std::vector<std::uint8_t> IcoFile(const std::vector<std::vector<std::uint8_t>>& pngs,
                                  const std::vector<int>& sizes) {
  constexpr std::uint32_t kHeader = 6;
  constexpr std::uint32_t kEntry = 16;
  std::vector<std::uint8_t> out;
  PutLittle16(out, 0);  // reserved
  PutLittle16(out, 1);  // an icon, not a cursor
  PutLittle16(out, static_cast<unsigned>(pngs.size()));
  // The first image follows the header and all entries: with three images, at 6 + 3 * 16 = 54.
  std::uint32_t offset = kHeader + kEntry * static_cast<std::uint32_t>(pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const auto side = static_cast<std::uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 is 256
    out.push_back(side);
    out.push_back(side);
    out.push_back(0);     // no palette
    out.push_back(0);     // reserved
    PutLittle16(out, 1);  // colour planes
    // Bits per pixel: 8 for each of red, green, blue and alpha.
    PutLittle16(out, 32);
    PutLittle32(out, static_cast<std::uint32_t>(pngs[i].size()));
    PutLittle32(out, offset);
    offset += static_cast<std::uint32_t>(pngs[i].size());
  }
  for (const std::vector<std::uint8_t>& png : pngs) {
    out.insert(out.end(), png.begin(), png.end());
  }
  return out;
}

bool WriteWebIcons(const std::string& dir, std::string& error) {
  const IconArt art = Art();
  for (const WebIcon& icon : kWebIcons) {
    const std::string path = (std::filesystem::path(dir) / icon.file).string();
    if (!platform::headless::WriteRgbaPng(path, WebIconImage(art, icon), error)) {
      error = path + ": " + error;
      return false;
    }
  }
  std::vector<std::vector<std::uint8_t>> pngs;
  std::vector<int> sizes;
  for (const int size : kFaviconSizes) {
    pngs.emplace_back();
    if (!platform::headless::EncodeRgbaPng(Scaled(art, size), pngs.back(), error)) {
      return false;
    }
    sizes.push_back(size);
  }
  return WriteBytes((std::filesystem::path(dir) / "favicon.ico").string(), IcoFile(pngs, sizes),
                    error);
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
    // Sixteen bytes to a line, which is four RGBA pixels.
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
  // Closing first flushes the stream, so the single test below catches a failed open, write or
  // close.
  out.close();
  if (!out) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace icons
