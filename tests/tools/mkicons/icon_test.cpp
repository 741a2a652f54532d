#include "mkicons/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  EXPECT_EQ(testing_support::RunToEnd({MKICONS}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKICONS, "--window-source", dir.Path("no/icon.cpp")}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKICONS, "--window-source"}), 1);
}

}  // namespace
}  // namespace icons
