#include "mkicons/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mkassets/stones.h"
#include "support/child_process.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace icons {
namespace {

using testing_support::TempDir;

std::uint8_t Alpha(const platform::headless::RgbaImage& image, int x, int y) {
  return image.pixels[4 * (y * image.width + x) + 3];
}

// A stone's black is drawn black; only what lies outside the stones is clear.
TEST(Icon, AtTheArtsOwnSizeEachPixelIsItsColourOrClear) {
  const IconArt art = Art();
  const int n = art.colours.width;
  const platform::headless::RgbaImage image = Scaled(art, n);
  ASSERT_EQ(image.width, n);
  int blacks = 0;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const std::uint8_t* p = &image.pixels[4 * (y * n + x)];
      if (art.shape.At(x, y) == 0) {
        EXPECT_EQ(p[3], 0) << x << "," << y;
        continue;
      }
      blacks += art.colours.At(x, y) == 0 ? 1 : 0;
      const platform::Rgb& rgb = platform::kPalette[art.colours.At(x, y)];
      EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}),
                (std::array<int, 4>{rgb.r, rgb.g, rgb.b, 255}))
          << x << "," << y;
    }
  }
  EXPECT_GT(blacks, 0) << "the stones' shadows are black";
}

TEST(Icon, ShowsFourStonesOfTheGame) {
  const IconArt art = Art();
  ASSERT_EQ(art.colours.width, art.colours.height);
  int found = 0;
  for (int colour = 1; colour <= assets::kStoneCount; ++colour) {
    const assets::PixelGrid stone = assets::Stone(colour);
    for (const auto& [x, y] : {std::pair{0, 0}, {20, 0}, {0, 20}, {20, 20}}) {
      bool same = true;
      for (int sy = 0; sy < stone.height && same; ++sy) {
        for (int sx = 0; sx < stone.width && same; ++sx) {
          same = stone.At(sx, sy) == art.colours.At(x + sx, y + sy) &&
                 assets::StoneShape().At(sx, sy) == art.shape.At(x + sx, y + sy);
        }
      }
      found += same ? 1 : 0;
    }
  }
  EXPECT_EQ(found, 4);
}

// Each pixel is the mean of what it covers: a transparent part makes it less opaque, not darker.
TEST(Icon, ScalingDownAveragesAndTransparencyDoesNotDarken) {
  IconArt art{assets::PixelGrid(2, 2), assets::PixelGrid(2, 2)};
  art.colours.Set(0, 0, 15);
  art.shape.Set(0, 0, 1);
  const platform::headless::RgbaImage one = Scaled(art, 1);
  EXPECT_EQ((std::array<int, 4>{one.pixels[0], one.pixels[1], one.pixels[2], one.pixels[3]}),
            (std::array<int, 4>{255, 255, 255, 64}));

  art.colours.Set(1, 0, 1);  // blue beside the white
  art.shape.Set(1, 0, 1);
  const platform::headless::RgbaImage half = Scaled(art, 1);
  EXPECT_EQ((std::array<int, 4>{half.pixels[0], half.pixels[1], half.pixels[2], half.pixels[3]}),
            (std::array<int, 4>{128, 128, 213, 128}));
}

// At every size the picture fills the square, corners stay clear and the stones stay apart.
TEST(Icon, EverySizeShowsTheWholePictureWithItsGaps) {
  const IconArt art = Art();
  const int n = art.shape.width;
  long artOpaque = 0;
  for (const std::uint8_t inside : art.shape.pixels) {
    artOpaque += inside;
  }
  for (const int size : kIconSizes) {
    const platform::headless::RgbaImage image = Scaled(art, size);
    ASSERT_EQ(image.pixels.size(), 4u * size * size);
    long alpha = 0;
    for (int i = 0; i < size * size; ++i) {
      alpha += image.pixels[4 * i + 3];
    }
    // The same share of the square is covered, give or take the rounding of each pixel.
    EXPECT_NEAR(static_cast<double>(alpha) / (255.0 * size * size),
                static_cast<double>(artOpaque) / (n * n), 0.01)
        << size;
    // The middle of the top-left stone is opaque.
    EXPECT_EQ(Alpha(image, size / 4, size / 4), 255) << size;
    if (size >= n) {
      // The rounded corners are clear.
      EXPECT_EQ(Alpha(image, 0, 0), 0) << size;
      EXPECT_EQ(Alpha(image, size - 1, size - 1), 0) << size;
    }
    if (size >= 2 * n) {
      // Where the art's pixel is two or more, the gap between the stones is clear all the way
      // across and down.
      for (int i = 0; i < size; ++i) {
        ASSERT_EQ(Alpha(image, i, size / 2), 0) << size << " at " << i;
        ASSERT_EQ(Alpha(image, size / 2, i), 0) << size << " at " << i;
      }
    }
  }
}

using Pixel = std::array<int, 4>;

Pixel At(const platform::headless::RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[4 * (y * image.width + x)];
  return {p[0], p[1], p[2], p[3]};
}

// The art goes over the background by its opacity, in the middle, and nothing else changes.
TEST(Icon, OnBackgroundLaysTheArtOverAnOpaqueSquare) {
  IconArt art{assets::PixelGrid(2, 2), assets::PixelGrid(2, 2)};
  art.colours.Set(0, 0, 15);
  art.shape.Set(0, 0, 1);
  const platform::Rgb blue = {0, 0, 170};
  const platform::headless::RgbaImage whole = OnBackground(art, 4, 2, blue);
  ASSERT_EQ(whole.pixels.size(), 4u * 4 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(At(whole, x, y),
                (x == 1 && y == 1 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 170, 255}))
          << x << "," << y;
    }
  }
  // Scaled to one pixel the white covers a quarter of it: a quarter white over the blue.
  const platform::headless::RgbaImage mixed = OnBackground(art, 3, 1, blue);
  EXPECT_EQ(At(mixed, 1, 1), (Pixel{64, 64, 191, 255}));
  EXPECT_EQ(At(mixed, 0, 1), (Pixel{0, 0, 170, 255}));
}

// Each of the page's icons has its size; the plain ones are the theme's drawing, the others
// are opaque, and a maskable one keeps every stone's pixel inside the circle a mask leaves.
TEST(Icon, ThePagesIconsAreTheirKind) {
  const IconArt art = Art();
  for (const WebIcon& icon : kWebIcons) {
    const platform::headless::RgbaImage image = WebIconImage(art, icon);
    ASSERT_EQ(image.width, icon.size) << icon.file;
    ASSERT_EQ(image.height, icon.size) << icon.file;
    if (icon.kind == WebIconKind::kPlain) {
      EXPECT_EQ(image.pixels, Scaled(art, icon.size).pixels) << icon.file;
      continue;
    }
    int stones = 0;
    for (int y = 0; y < icon.size; ++y) {
      for (int x = 0; x < icon.size; ++x) {
        const Pixel pixel = At(image, x, y);
        ASSERT_EQ(pixel[3], 255) << icon.file << " at " << x << "," << y;
        if (pixel == Pixel{0, 0, 0, 255}) {
          continue;
        }
        ++stones;
        if (icon.kind == WebIconKind::kMaskable) {
          // The pixel's farthest corner from the middle.
          const double dx =
              std::max(std::abs(x - icon.size / 2.0), std::abs(x + 1 - icon.size / 2.0));
          const double dy =
              std::max(std::abs(y - icon.size / 2.0), std::abs(y + 1 - icon.size / 2.0));
          ASSERT_LE(std::hypot(dx, dy), 0.4 * icon.size) << icon.file << " at " << x << "," << y;
        }
      }
    }
    // The stones fill most of the middle part.
    EXPECT_GT(stones, icon.size * icon.size / (icon.kind == WebIconKind::kMaskable ? 5 : 2))
        << icon.file;
  }
}

// The ICO directory's little-endian fields, as a reader takes them.
unsigned Little16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}

std::uint32_t Little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return Little16(bytes, at) | static_cast<std::uint32_t>(Little16(bytes, at + 2)) << 16;
}

TEST(Icon, IcoFileNamesEachPngItHolds) {
  const std::vector<std::vector<std::uint8_t>> pngs = {{1, 2, 3}, {4, 5}, {6}};
  const std::vector<std::uint8_t> ico = IcoFile(pngs, {16, 48, 256});
  ASSERT_EQ(ico.size(), 6u + 3 * 16 + 6);
  EXPECT_EQ(Little16(ico, 0), 0u);
  EXPECT_EQ(Little16(ico, 2), 1u) << "an icon";
  EXPECT_EQ(Little16(ico, 4), 3u);
  const int sides[] = {16, 48, 0};  // 0 stands for 256
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry], sides[i]) << i;
    EXPECT_EQ(ico[entry + 1], sides[i]) << i;
    EXPECT_EQ(Little16(ico, entry + 4), 1u) << i;
    EXPECT_EQ(Little16(ico, entry + 6), 32u) << i;
    const std::uint32_t length = Little32(ico, entry + 8);
    const std::uint32_t offset = Little32(ico, entry + 12);
    ASSERT_LE(offset + length, ico.size()) << i;
    EXPECT_EQ(std::vector<std::uint8_t>(ico.begin() + offset, ico.begin() + offset + length),
              pngs[i])
        << i;
  }
}

TEST(Mkicons, WritesThePagesIconsAndAFaviconOfPngs) {
  TempDir dir;
  const std::string web = dir.Path("site/icons");  // made when missing
  ASSERT_EQ(testing_support::RunToEnd({MKICONS, "--web", web}), 0);
  const IconArt art = Art();
  for (const WebIcon& icon : kWebIcons) {
    testing_support::StoredPng png;
    ASSERT_TRUE(ReadPng(web + "/" + std::string(icon.file), png)) << icon.file;
    EXPECT_EQ(png.colourType, 6) << "RGBA";
    EXPECT_EQ(png.pixels, WebIconImage(art, icon).pixels) << icon.file;
  }
  // Each picture in favicon.ico is a PNG of the plain icon at the size its entry gives.
  const std::string ico = dir.Read("site/icons/favicon.ico");
  const std::vector<std::uint8_t> bytes(ico.begin(), ico.end());
  ASSERT_GE(bytes.size(), 6u);
  ASSERT_EQ(Little16(bytes, 4), kFaviconSizes.size());
  for (std::size_t i = 0; i < kFaviconSizes.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    ASSERT_LE(entry + 16, bytes.size());
    EXPECT_EQ(bytes[entry], kFaviconSizes[i]);
    const std::uint32_t length = Little32(bytes, entry + 8);
    const std::uint32_t offset = Little32(bytes, entry + 12);
    ASSERT_LE(offset + length, bytes.size());
    const std::string png = dir.Write(
        "entry.png", std::string(bytes.begin() + offset, bytes.begin() + offset + length));
    testing_support::StoredPng stored;
    ASSERT_TRUE(ReadPng(png, stored)) << i;
    EXPECT_EQ(stored.width, static_cast<std::uint32_t>(kFaviconSizes[i]));
    EXPECT_EQ(stored.pixels, Scaled(art, kFaviconSizes[i]).pixels) << i;
  }
}

TEST(Mkicons, WritesEverySizeIntoTheThemesLayout) {
  TempDir dir;
  ASSERT_EQ(testing_support::RunToEnd({MKICONS, dir.path()}), 0);
  for (const int size : kIconSizes) {
    const std::string side = std::to_string(size);
    testing_support::StoredPng png;
    ASSERT_TRUE(ReadPng(dir.Path(side + "x" + side + "/apps/tolvo.png"), png)) << size;
    EXPECT_EQ(png.width, static_cast<std::uint32_t>(size));
    EXPECT_EQ(png.height, static_cast<std::uint32_t>(size));
    EXPECT_EQ(png.colourType, 6) << "RGBA";
    EXPECT_EQ(png.pixels, Scaled(Art(), size).pixels) << size;
  }
}

// The windows' icon is built into the programs from this source: the bytes of the icon at its
// window size, as the theme's PNG of that size holds them.
TEST(Mkicons, WritesTheWindowsIconAsASourceOfItsPixels) {
  TempDir dir;
  const std::string path = dir.Path("window_icon.cpp");
  ASSERT_EQ(testing_support::RunToEnd({MKICONS, "--window-source", path}), 0);
  const std::string source = dir.Read("window_icon.cpp");
  EXPECT_NE(source.find("#include \"apps/window_icon.h\""), std::string::npos);
  EXPECT_NE(source.find("const int kWindowIconSize = " + std::to_string(kWindowIconSize) + ";"),
            std::string::npos);
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = source.find("0x", source.find("kWindowIconPixels[]"));
       at != std::string::npos; at = source.find("0x", at + 2)) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(source.substr(at + 2, 2), nullptr, 16)));
  }
  EXPECT_TRUE(bytes == Scaled(Art(), kWindowIconSize).pixels);
  EXPECT_NE(std::find(kIconSizes.begin(), kIconSizes.end(), kWindowIconSize), kIconSizes.end())
      << "the window's icon is one of the theme's sizes";
}

TEST(Mkicons, ADirectoryOrFileItCannotMakeOrNoneIsStatusOne) {
  TempDir dir;
  const std::string file = dir.Write("file", "x");
  EXPECT_EQ(testing_support::RunToEnd({MKICONS, file}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKICONS, "--web", file}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKICONS, "--web", file + "/under"}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKICONS}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKICONS, "--web"}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKICONS, "--window-source", dir.Path("no/icon.cpp")}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKICONS, "--window-source"}), 1);
}

}  // namespace
}  // namespace icons
