#include "platform/machine/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/framebuffer.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::machine::MakeSharpAxis;
using platform::machine::MixPixels;
using platform::machine::PixelRect;
using platform::machine::PlaceScreen;
using platform::machine::Scaling;
using platform::machine::ScreenPlace;
using platform::machine::SharpAxis;
using platform::machine::SharpScaler;

using Picture = std::vector<std::uint8_t>;

// The palette as 0x00RRGGBB pixels, as a window's surface commonly has them.
std::array<std::uint32_t, 16> Colours() {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const platform::Rgb& c = platform::kPalette[i];
    colours[i] = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
  }
  return colours;
}

Picture RandomPicture(unsigned seed) {
  std::mt19937 random(seed);
  Picture picture(std::size_t{kScreenWidth} * kScreenHeight);
  for (std::uint8_t& p : picture) {
    p = static_cast<std::uint8_t>(random() % 16);
  }
  return picture;
}

// An output of the picture's rectangle, every pixel `fill`.
struct Output {
  Output(const ScreenPlace& place, std::uint32_t fill)
      : width(place.width), pixels(std::size_t(place.width) * place.height, fill) {}
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
  std::ptrdiff_t Pitch() const { return std::ptrdiff_t{width} * 4; }
  int width;
  std::vector<std::uint32_t> pixels;
};

Output DrawnWhole(SharpScaler& scaler, const ScreenPlace& place, const Picture& picture) {
  Output out(place, 0xDEADBEEF);
  scaler.Place(place);
  scaler.Draw(picture.data(), Colours(), {0, 0, kScreenWidth, kScreenHeight}, out.Bytes(),
              out.Pitch());
  return out;
}

// Rooms whose picture is sharp-scaled, and one at a whole multiple.
const std::vector<ScreenPlace>& Places() {
  static const std::vector<ScreenPlace> places = {
      PlaceScreen(1366, 768, Scaling::kFill),  PlaceScreen(800, 600, Scaling::kFill),
      PlaceScreen(1920, 1080, Scaling::kFill), PlaceScreen(1920, 937, Scaling::kFill),
      PlaceScreen(1280, 960, Scaling::kFill),
  };
  return places;
}

TEST(SharpAxis, BlendWeightsAtKnownScales) {
  struct Case {
    int source, output, prescale;
    std::vector<int> from, weight;  // the first output pixels
  };
  const std::vector<Case> cases = {
      // 1.6x: five picture pixels in eight output pixels, three of them across an edge.
      {640, 1024, 2, {0, 0, 1, 1, 2, 3, 3, 4, 5}, {0, 96, 0, 224, 32, 0, 160, 0, 0}},
      // 1.25x: four in five.
      {640, 800, 2, {0, 0, 1, 2, 3, 4}, {0, 230, 128, 26, 0, 0}},
      // 2.25x, from a threefold enlargement: four in nine.
      {640, 1440, 3, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4}, {0, 0, 213, 0, 128, 0, 43, 0, 0, 0}},
      // A whole multiple blends nothing.
      {480, 960, 2, {0, 0, 1, 1, 2, 2}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const SharpAxis axis = MakeSharpAxis(c.source, c.output, c.prescale);
    ASSERT_EQ(axis.from.size(), std::size_t(c.output));
    for (std::size_t i = 0; i < c.from.size(); ++i) {
      EXPECT_EQ(axis.from[i], c.from[i]) << c.output << " pixel " << i;
      EXPECT_EQ(axis.weight[i], c.weight[i]) << c.output << " pixel " << i;
    }
  }
}

// Each picture pixel is a block of output pixels of its own colour: an output pixel whose centre
// lies in it takes its colour unless an edge of the block is within half an output pixel, and
// then blends it with the block across that edge only, one output pixel at most at each edge.
// Every block covers its share of the output within half a pixel (no column much wider than
// its neighbours), and the last output pixel reads nothing past the picture.
TEST(SharpAxis, OnlyTheEdgesBetweenEvenBlocksBlend) {
  for (const ScreenPlace& place : Places()) {
    for (const auto& [source, output] :
         {std::pair{kScreenWidth, place.width}, std::pair{kScreenHeight, place.height}}) {
      SCOPED_TRACE(std::to_string(output) + " from " + std::to_string(source));
      const SharpAxis axis = MakeSharpAxis(source, output, place.prescale);
      const double share = double(output) / source;
      std::vector<double> cover(std::size_t(source), 0.0);
      int lastEdge = -1;
      for (int i = 0; i < output; ++i) {
        const std::size_t at = std::size_t(i);
        const int from = axis.from[at];
        const double w = axis.weight[at] / double(SharpAxis::kWhole);
        const double centre = (i + 0.5) / share;
        ASSERT_LT(from + (w > 0 ? 1 : 0), source);
        cover[std::size_t(from)] += 1 - w;
        if (w == 0) {
          EXPECT_EQ(from, static_cast<int>(centre)) << i;
          continue;
        }
        cover[std::size_t(from) + 1] += w;
        const int edge = from + 1;
        EXPECT_LT(std::abs(centre - edge) * share, 0.5) << i;
        EXPECT_NE(edge, lastEdge) << i;
        lastEdge = edge;
      }
      for (int p = 0; p < source; ++p) {
        EXPECT_NEAR(cover[std::size_t(p)], share, 0.5) << "picture pixel " << p;
      }
    }
  }
}

TEST(MixPixels, BlendsEachByteOnItsOwn) {
  struct Case {
    std::uint32_t a, b, weight, mixed;
  };
  const std::vector<Case> cases = {
      {0x00000000, 0x00FFFFFF, 96, 0x00606060},  {0xFF000000, 0xFFFFFFFF, 128, 0xFF808080},
      {0x12345678, 0x12345678, 77, 0x12345678},  {0x00FF00FF, 0xFF00FF00, 0, 0x00FF00FF},
      {0x00FF00FF, 0xFF00FF00, 256, 0xFF00FF00}, {0x00AA5500, 0x0055FFAA, 64, 0x0095802B},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MixPixels(c.a, c.b, c.weight), c.mixed) << std::hex << c.a << " " << c.b;
  }
}

// The picture drawn whole: inside every block its colour exactly; across an edge a blend whose
// every channel lies between those of the blocks it covers.
TEST(SharpScaler, BlocksAreTheirColoursAndEdgesBlendTheirNeighboursOnly) {
  const Picture picture = RandomPicture(11);
  const auto colours = Colours();
  SharpScaler scaler;
  for (const ScreenPlace& place : Places()) {
    SCOPED_TRACE(std::to_string(place.width) + "x" + std::to_string(place.height));
    const Output out = DrawnWhole(scaler, place, picture);
    const SharpAxis across = MakeSharpAxis(kScreenWidth, place.width, place.prescale);
    const SharpAxis down = MakeSharpAxis(kScreenHeight, place.height, place.prescale);
    int blended = 0;
    for (int y = 0; y < place.height; ++y) {
      for (int x = 0; x < place.width; ++x) {
        const int fx = across.from[std::size_t(x)];
        const int fy = down.from[std::size_t(y)];
        const int nx = fx + (across.weight[std::size_t(x)] > 0 ? 1 : 0);
        const int ny = fy + (down.weight[std::size_t(y)] > 0 ? 1 : 0);
        const std::uint32_t shown = out.At(x, y);
        if (nx == fx && ny == fy) {
          ASSERT_EQ(shown, colours[picture[std::size_t(fy) * kScreenWidth + fx]]) << x << "," << y;
          continue;
        }
        ++blended;
        for (int shift : {0, 8, 16}) {
          int low = 255;
          int high = 0;
          for (int py : {fy, ny}) {
            for (int px : {fx, nx}) {
              const int c = (colours[picture[std::size_t(py) * kScreenWidth + px]] >> shift) & 255;
              low = std::min(low, c);
              high = std::max(high, c);
            }
          }
          const int c = static_cast<int>((shown >> shift) & 255);
          ASSERT_GE(c, low) << x << "," << y;
          ASSERT_LE(c, high) << x << "," << y;
        }
      }
    }
    EXPECT_EQ(blended > 0, !place.Whole());
  }
}

TEST(SharpScaler, AnEdgeAcrossAPixelIsItsWeightedMix) {
  // Black left of x = 321, white from there: at 1.6x output pixel 513 takes 96 parts of 256
  // of picture pixel 321, and the edge at 320 falls between two output pixels.
  Picture picture(std::size_t{kScreenWidth} * kScreenHeight, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    std::fill_n(picture.begin() + y * kScreenWidth + 321, kScreenWidth - 321, 15);
  }
  SharpScaler scaler;
  const Output out = DrawnWhole(scaler, PlaceScreen(1366, 768, Scaling::kFill), picture);
  for (int y : {0, 100, 767}) {
    EXPECT_EQ(out.At(512, y), 0x000000u);
    EXPECT_EQ(out.At(513, y), 0x606060u);
    EXPECT_EQ(out.At(514, y), 0xFFFFFFu);
  }
}

// Drawing only a changed rectangle writes exactly the output pixels that read it, and leaves
// the output as drawing the whole changed picture would.
TEST(SharpScaler, AChangedRectangleRedrawsExactlyTheOutputItTouches) {
  const std::vector<PixelRect> rects = {
      {0, 0, 1, 1},     {639, 479, 1, 1}, {320, 240, 1, 1}, {321, 241, 3, 2},
      {100, 50, 37, 9}, {0, 0, 640, 480}, {630, 0, 20, 5},  // beyond the picture: cut
  };
  Picture picture = RandomPicture(3);
  std::mt19937 random(4);
  SharpScaler scaler;
  for (const ScreenPlace& place : Places()) {
    const SharpAxis across = MakeSharpAxis(kScreenWidth, place.width, place.prescale);
    const SharpAxis down = MakeSharpAxis(kScreenHeight, place.height, place.prescale);
    const auto reads = [](const SharpAxis& axis, int i, int lo, int hi) {
      const int from = axis.from[std::size_t(i)];
      const int last = from + (axis.weight[std::size_t(i)] > 0 ? 1 : 0);
      return last >= lo && from <= hi;
    };
    for (const PixelRect& r : rects) {
      SCOPED_TRACE(std::to_string(place.width) + "x" + std::to_string(place.height) + " rect " +
                   std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) +
                   "x" + std::to_string(r.h));
      Output before = DrawnWhole(scaler, place, picture);
      for (int y = r.y; y < std::min(r.y + r.h, kScreenHeight); ++y) {
        for (int x = r.x; x < std::min(r.x + r.w, kScreenWidth); ++x) {
          picture[std::size_t(y) * kScreenWidth + x] = static_cast<std::uint8_t>(random() % 16);
        }
      }
      Output written(place, 0xDEADBEEF);
      const PixelRect drawn =
          scaler.Draw(picture.data(), Colours(), r, written.Bytes(), written.Pitch());
      scaler.Draw(picture.data(), Colours(), r, before.Bytes(), before.Pitch());
      EXPECT_EQ(before.pixels, DrawnWhole(scaler, place, picture).pixels);
      const int right = std::min(r.x + r.w, kScreenWidth) - 1;
      const int bottom = std::min(r.y + r.h, kScreenHeight) - 1;
      int missed = 0;
      int extra = 0;
      for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
          const bool touched = reads(across, x, r.x, right) && reads(down, y, r.y, bottom);
          const bool wrote = written.At(x, y) != 0xDEADBEEF;
          missed += touched && !wrote ? 1 : 0;
          extra += wrote && !touched ? 1 : 0;
          const bool inDrawn =
              x >= drawn.x && x < drawn.x + drawn.w && y >= drawn.y && y < drawn.y + drawn.h;
          ASSERT_EQ(inDrawn, wrote) << x << "," << y;
        }
      }
      EXPECT_EQ(missed, 0);
      EXPECT_EQ(extra, 0);
    }
  }
}

TEST(SharpScaler, ARectangleOutsideThePictureDrawsNothing) {
  SharpScaler scaler;
  const ScreenPlace place = PlaceScreen(800, 600, Scaling::kFill);
  scaler.Place(place);
  Output out(place, 0xDEADBEEF);
  const Picture picture = RandomPicture(1);
  for (const PixelRect& r :
       {PixelRect{640, 0, 5, 5}, PixelRect{0, 480, 5, 5}, PixelRect{-9, 0, 9, 9}, PixelRect{}}) {
    EXPECT_TRUE(scaler.Draw(picture.data(), Colours(), r, out.Bytes(), out.Pitch()).Empty());
  }
  EXPECT_TRUE(std::all_of(out.pixels.begin(), out.pixels.end(),
                          [](std::uint32_t p) { return p == 0xDEADBEEF; }));
}

}  // namespace
