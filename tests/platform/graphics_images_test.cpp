#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics_rig.h"
#include "platform/image.h"

namespace platform::graphics_rig {
namespace {

// ---- Stored images ----

// Puts the hex-digit colours of `rows` on the screen with the first at (x, y).
void Paint(Graphics& g, int x, int y, const std::vector<std::string>& rows) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t col = 0; col < rows[row].size(); ++col) {
      const int colour = static_cast<int>(std::string_view(kHex).find(rows[row][col]));
      g.PutPixel(x + static_cast<int>(col), y + static_cast<int>(row), colour);
    }
  }
}

// A 1x1 image of colour 10 in an 11-byte record: header, four plane bytes, three filler bytes.
const Bytes kOnePixelRecord = {0, 0, 0, 0, 0x00, 0x80, 0x00, 0x80, 0xAA, 0xAA, 0xAA};

// 8 x 2, one byte per plane row:
//   1234567F
//   8000000C
const Bytes kEightWide = {7, 0, 1, 0, 0xAB, 0x67, 0x1F, 0x01, 0x00, 0x00, 0x01, 0x81};

// 9 x 2, two bytes per plane row:
//   9124800F6
//   30000000F
const Bytes kNineWide = {8,    0,    1,    0,    0xC1, 0x00, 0x21, 0x80, 0x11, 0x80,
                         0x89, 0x00, 0x80, 0x80, 0x80, 0x80, 0x00, 0x80, 0x00, 0x80};

TEST_F(GraphicsTest, PutImageDrawsHandMadeBlocksPixelByPixel) {
  // The bits past the width of the nine-wide image set, to show they draw nothing.
  Bytes nineWithStrayBits = kNineWide;
  for (std::size_t i = platform::kImageHeaderSize + 1; i < nineWithStrayBits.size(); i += 2) {
    nineWithStrayBits[i] |= 0x7F;
  }
  const struct {
    const char* name;
    Bytes image;
    std::vector<std::string> window;  // one pixel of background colour 9 around the image
  } cases[] = {
      {"one pixel, filler ignored", kOnePixelRecord, {"999", "9A9", "999"}},
      {"one pixel, low bits ignored", {0, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0x7F}, {"999", "959", "999"}},
      {"one black pixel", {0, 0, 0, 0, 0, 0, 0, 0}, {"999", "909", "999"}},
      {"eight wide", kEightWide, {"9999999999", "91234567F9", "98000000C9", "9999999999"}},
      {"nine wide",
       nineWithStrayBits,
       {"99999999999", "99124800F69", "930000000F9", "99999999999"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g.ClearViewPort();
    g.SetFillStyle(9);
    g.Bar(20, 30, 60, 50);
    g.PutImage(31, 41, c.image);
    // The whole bar round the image, and nothing lit beyond it.
    std::vector<std::string> bar(21, std::string(41, '9'));
    std::size_t lit = 41 * 21;
    for (std::size_t row = 0; row < c.window.size(); ++row) {
      bar[10 + row].replace(10, c.window[row].size(), c.window[row]);
      lit -= std::count(c.window[row].begin(), c.window[row].end(), '0');
    }
    EXPECT_EQ(Window(frame, 20, 30, 41, 21), bar);
    EXPECT_EQ(Lit(frame).size(), lit);
  }
}

TEST_F(GraphicsTest, GetImageWritesHeaderAndPlanesOnlyWithCornersInAnyOrder) {
  Paint(g, 30, 40, {"9124800F6", "30000000F"});
  const int corners[][4] = {{30, 40, 38, 41}, {38, 41, 30, 40}, {38, 40, 30, 41}, {30, 41, 38, 40}};
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]);
    Bytes block(30, 0xEE);
    g.GetImage(c[0], c[1], c[2], c[3], block);
    Bytes expected = kNineWide;
    expected.resize(30, 0xEE);
    EXPECT_EQ(block, expected);
  }
  Paint(g, 5, 7, {"A"});
  Bytes record(11, 0xAA);
  g.GetImage(5, 7, 5, 7, record);
  EXPECT_EQ(record, kOnePixelRecord) << "the filler bytes are left alone";
}

TEST_F(GraphicsTest, GetImageStoresZeroForBitsPastTheWidthAndPixelsOffTheScreen) {
  g.Bar(0, 0, 639, 479);  // all 15
  const struct {
    int x1, y1, x2, y2;
    Bytes expected;
  } cases[] = {
      {0, 0, 8, 0, {8, 0, 0, 0, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80}},
      {100, 100, 104, 100, {4, 0, 0, 0, 0xF8, 0xF8, 0xF8, 0xF8}},
      {-1, 0, 1, 0, {2, 0, 0, 0, 0x60, 0x60, 0x60, 0x60}},
      {638, 479, 640, 480, {2, 0, 1, 0, 0xC0, 0xC0, 0xC0, 0xC0, 0, 0, 0, 0}},
      {-8, -1, -1, -1, {7, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2);
    Bytes block(c.expected.size(), 0xEE);
    g.GetImage(c.x1, c.y1, c.x2, c.y2, block);
    EXPECT_EQ(block, c.expected);
  }
}

TEST_F(GraphicsTest, GetImageOfAHugeRectangleStaysWithinTheBlock) {
  g.Bar(0, 0, 639, 479);  // all 15
  // Wider than the header words can say: stored as far as they describe it, from x = 0, so
  // the first 640 pixels of the top row fill the block.
  Bytes block(84, 0xEE);
  g.GetImage(0, 0, kMax, 0, block);
  Bytes expected(84, 0xFF);
  expected[2] = expected[3] = 0;
  EXPECT_EQ(block, expected);

  Bytes offScreen(64, 0xEE);
  g.GetImage(kMin, kMin, kMax, kMax, offScreen);
  expected.assign(64, 0);
  expected[0] = expected[1] = expected[2] = expected[3] = 0xFF;
  EXPECT_EQ(offScreen, expected);
}

TEST_F(GraphicsTest, GetImageIntoAShortBlockWritesOnlyWithinIt) {
  Paint(g, 30, 40, {"9124800F6", "30000000F"});
  for (std::size_t size : {0, 1, 2, 3, 4, 5, 11, 19}) {
    SCOPED_TRACE(size);
    Bytes block(size, 0xEE);  // exactly sized: the sanitizers catch a write past it
    g.GetImage(30, 40, 38, 41, block);
    EXPECT_EQ(block, Bytes(kNineWide.begin(), kNineWide.begin() + static_cast<long>(size)));
  }
}

// The colour of a test pattern's pixel; every colour appears in any 4 x 4 square.
int Pattern(int x, int y) {
  return (x + 4 * y) % 16;
}

TEST_F(GraphicsTest, ImagesRoundTripInEveryColourAndWidth) {
  for (int width : {1, 2, 7, 8, 9, 15, 16, 17, 19, 33}) {
    const int height = width == 19 ? 19 : 3;
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    g.ClearViewPort();
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        g.PutPixel(10 + x, 10 + y, Pattern(x, y));
      }
    }
    const auto before = frame.pixels;
    Bytes block(platform::ImageDataSize(width, height));
    g.GetImage(10, 10, 9 + width, 9 + height, block);
    g.PutImage(400, 300, block);
    EXPECT_EQ(Window(frame, 400, 300, width, height), Window(frame, 10, 10, width, height));
    g.ClearViewPort();
    g.PutImage(10, 10, block);
    EXPECT_TRUE(frame.pixels == before);
  }
}

TEST_F(GraphicsTest, PutImageIsClippedAtEachEdge) {
  constexpr int kWidth = 12;
  constexpr int kHeight = 10;
  std::vector<std::string> pattern;  // no colour 0, so that the image is exactly what is lit
  for (int y = 0; y < kHeight; ++y) {
    std::string row;
    for (int x = 0; x < kWidth; ++x) {
      row += kHex[(x * 7 + y * 3) % 15 + 1];
    }
    pattern.push_back(row);
  }
  Paint(g, 0, 0, pattern);
  Bytes image(platform::ImageDataSize(kWidth, kHeight));
  g.GetImage(0, 0, kWidth - 1, kHeight - 1, image);

  const Pixel places[] = {{-5, 100}, {634, 100}, {100, -4}, {100, 475},
                          {-5, -4},  {634, 475}, {-11, 0},  {0, -9}};
  for (auto [px, py] : places) {
    SCOPED_TRACE(testing::Message() << "at " << px << ", " << py);
    g.ClearViewPort();
    g.PutImage(px, py, image);
    std::vector<std::string> expected = pattern;
    Pixels inside;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (OnScreen(px + x, py + y)) {
          inside.emplace_back(px + x, py + y);
        } else {
          expected[y][x] = '.';
        }
      }
    }
    EXPECT_EQ(Window(frame, px, py, kWidth, kHeight), expected);
    EXPECT_EQ(Lit(frame), Sorted(inside));
  }
}

// A block of `size` bytes whose header claims width x height, its data all 0xFF (colour 15).
Bytes ClaimingBlock(std::size_t size, int width, int height) {
  Bytes block(size, 0xFF);
  const std::uint8_t header[] = {
      static_cast<std::uint8_t>((width - 1) & 0xFF), static_cast<std::uint8_t>((width - 1) >> 8),
      static_cast<std::uint8_t>((height - 1) & 0xFF), static_cast<std::uint8_t>((height - 1) >> 8)};
  std::copy_n(header, std::min(size, sizeof header), block.begin());
  return block;
}

TEST_F(GraphicsTest, PutImageDrawsOnlyTheWholeRowsTheBlockHolds) {
  // Each block is sized exactly, so that the sanitizers catch any read past its end.
  std::vector<Drawing> drawings;
  const struct {
    const char* name;
    Bytes block;
    Pixels expected;
  } cases[] = {
      // 18 wide: 3 bytes a plane row, 12 a row; 96 bytes of data hold 8 rows.
      {"18x18 in 100 bytes", ClaimingBlock(100, 18, 18), Block(50, 60, 67, 67)},
      {"18x18 in 99 bytes", ClaimingBlock(99, 18, 18), Block(50, 60, 67, 66)},
      {"18x18 in 16 bytes", ClaimingBlock(16, 18, 18), Block(50, 60, 67, 60)},
      {"18x18 in 15 bytes", ClaimingBlock(15, 18, 18), {}},
      {"1x2 in 11 bytes", ClaimingBlock(11, 1, 2), {{50, 60}}},
      {"65536x65536 in 10 bytes", ClaimingBlock(10, 65536, 65536), {}},
      {"header only", ClaimingBlock(4, 1, 1), {}},
      {"3 bytes", Bytes(3, 0xFF), {}},
      {"2 bytes", Bytes(2, 0xFF), {}},
      {"1 byte", Bytes(1, 0xFF), {}},
      {"no bytes", Bytes(), {}},
  };
  for (const auto& c : cases) {
    drawings.push_back({c.name, [&c](Graphics& gr) { gr.PutImage(50, 60, c.block); }, c.expected});
  }
  ExpectDrawings(g, drawings);
}

// ---- Against plain drawing, a pixel at a time ----

void PlainPutImage(Framebuffer& frame, int x, int y, std::span<const std::uint8_t> image) {
  if (image.size() < platform::kImageHeaderSize) {
    return;
  }
  const std::size_t width = std::size_t{platform::ImageWidthWord(image)} + 1;
  const std::size_t height = std::size_t{platform::ImageHeightWord(image)} + 1;
  const std::size_t planeRow = platform::ImageBytesPerPlaneRow(width);
  const std::size_t rowBytes = 4 * planeRow;
  const std::size_t rows = std::min(height, (image.size() - platform::kImageHeaderSize) / rowBytes);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < width; ++col) {
      const std::int64_t px = std::int64_t{x} + static_cast<std::int64_t>(col);
      const std::int64_t py = std::int64_t{y} + static_cast<std::int64_t>(row);
      if (!OnScreen(px, py)) {
        continue;
      }
      std::uint8_t colour = 0;
      for (std::size_t plane = 0; plane < 4; ++plane) {
        const std::uint8_t byte =
            image[platform::kImageHeaderSize + row * rowBytes + plane * planeRow + col / 8];
        colour |= static_cast<std::uint8_t>(((byte >> (7 - col % 8)) & 1) << plane);
      }
      frame.Set(static_cast<int>(px), static_cast<int>(py), colour);
    }
  }
}

// A stored image whose header claims width x height, of random bytes (bits past the width
// included), cut to `size` bytes when that is shorter.
Bytes RandomImage(std::mt19937& random, int width, int height, std::size_t size = SIZE_MAX) {
  Bytes image(std::min(size, platform::ImageDataSize(width, height)));
  for (std::uint8_t& byte : image) {
    byte = static_cast<std::uint8_t>(random());
  }
  const std::uint8_t header[] = {
      static_cast<std::uint8_t>((width - 1) & 0xFF), static_cast<std::uint8_t>((width - 1) >> 8),
      static_cast<std::uint8_t>((height - 1) & 0xFF), static_cast<std::uint8_t>((height - 1) >> 8)};
  std::copy_n(header, std::min(image.size(), sizeof header), image.begin());
  return image;
}

std::string PutImageDifference(Graphics& g, int x, int y, const Bytes& image) {
  return DifferenceFromPlain(
      g, [&](Graphics& gr) { gr.PutImage(x, y, image); },
      [&](Framebuffer& f) { PlainPutImage(f, x, y, image); });
}

TEST_F(GraphicsTest, PutImageGivesThePlainPixelsAndRowsAtEachCutOfItsBytes) {
  std::mt19937 random(1);
  PaintNoise(g, random);
  // Where the screen's edges cut a plane byte, and how the width ends one.
  const struct {
    const char* name;
    int width, height, x, y;
  } cases[] = {
      {"whole bytes on the screen", 16, 5, 40, 30},
      {"a stone, ending in three pixels of a byte", 19, 19, 201, 101},
      {"one pixel", 1, 1, 0, 0},
      {"seven wide", 7, 3, 10, 10},
      {"nine wide", 9, 3, 10, 10},
      {"the left edge in the first byte", 19, 4, -3, 10},
      {"the left edge at a byte's end", 19, 4, -8, 10},
      {"the left edge one past a byte", 19, 4, -9, 10},
      {"the right edge in the last byte", 19, 4, 630, 10},
      {"the right edge in a middle byte", 40, 4, 610, 10},
      {"both edges in one byte", 8, 2, -2, 10},
      {"the right edge cuts the only byte", 6, 2, 636, 10},
      {"wider than the screen, both edges cut", 700, 3, -3, 10},
      {"the screen's top left corner", 30, 30, -11, -7},
      {"the screen's bottom right corner", 30, 30, 625, 470},
      {"the whole screen and more", 650, 490, -5, -5},
      {"just off the left", 10, 10, -10, 10},
      {"just off the right", 10, 10, 640, 10},
      {"just off the top", 10, 10, 10, -10},
      {"just off the bottom", 10, 10, 10, 480},
      {"at the largest ints", 20, 20, kMax, kMax},
      {"at the smallest ints", 20, 20, kMin, kMin},
      {"the widest, from the smallest int", 65536, 2, kMin, 10},
      {"the widest, far to the left", 65536, 1, -65535, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes image = RandomImage(random, c.width, c.height);
    EXPECT_EQ(PutImageDifference(g, c.x, c.y, image), "");
  }
  // A block cut short, in and between rows: 19 wide is 3 bytes a plane row, 12 a row.
  for (std::size_t size : {0, 3, 4, 15, 16, 17, 27, 28, 40, 100, 232}) {
    SCOPED_TRACE(testing::Message() << "19 x 19 in " << size << " bytes");
    const Bytes image = RandomImage(random, 19, 19, size);  // exactly sized for the sanitizers
    EXPECT_EQ(PutImageDifference(g, 5, 6, image), "");
  }
}

TEST_F(GraphicsTest, PutImageGivesThePlainPixelsAndRowsForRandomImagesAndPlaces) {
  std::mt19937 random(2);
  PaintNoise(g, random);
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  int differing = 0;
  for (int i = 0; i < 3000 && differing < 5; ++i) {
    // Mostly the sizes of stones and glyphs; now and then one that crosses the whole screen.
    const bool big = i % 100 == 0;
    const int width = big ? between(600, 800) : between(1, 40);
    const int height = big ? between(400, 600) : between(1, 40);
    int x = between(-width - 2, kScreenWidth + 1);
    int y = between(-height - 2, kScreenHeight + 1);
    if (i % 97 == 0) {
      x = between(0, 1) != 0 ? kMax - between(0, 50) : kMin + between(0, 50);
    }
    if (i % 89 == 0) {
      y = between(0, 1) != 0 ? kMax - between(0, 50) : kMin + between(0, 50);
    }
    // Every so often cut short, anywhere from the header to the last byte.
    const std::size_t full = platform::ImageDataSize(width, height);
    const std::size_t size =
        i % 7 == 0 ? static_cast<std::size_t>(between(0, static_cast<int>(full) - 1)) : full;
    const Bytes image = RandomImage(random, width, height, size);
    const std::string difference = PutImageDifference(g, x, y, image);
    EXPECT_EQ(difference, "") << width << " x " << height << " at " << x << ", " << y << " in "
                              << size << " of " << full << " bytes";
    differing += !difference.empty();
  }
}

}  // namespace
}  // namespace platform::graphics_rig
