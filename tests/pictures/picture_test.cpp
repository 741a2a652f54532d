/*
 * Checks the size arithmetic of picture records and their way to and from disk. The first tests
 * need no files: they work out record lengths from a size, and a size from the header bytes. The
 * file tests run inside TestPlatform::Run, so that a read past the end shows as an exit status and
 * a report instead of ending the test program.
 */
#include "pictures/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace pictures {
namespace {

TEST(Picture, RecordLengths) {
  struct Case {
    std::size_t width, height, length;
  };
  // These lengths fit 4 * (width / 8 rounded up) * height + 7: for 19 x 19 that is 4 * 3 * 19 + 7
  // = 235. Widths 8 and 9 stand on either side of a step, and 281 and 288 need the same 36 bytes.
  const Case cases[] = {
      {19, 19, 235}, {1, 1, 11},  {8, 1, 11},    {9, 1, 15},        {8, 3, 19},
      {16, 11, 95},  {9, 11, 95}, {17, 11, 139}, {288, 172, 24775}, {281, 172, 24775},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordLength(c.width, c.height), c.length) << c.width << " x " << c.height;
  }
  EXPECT_EQ(kStoneRecordLength, 235u);
  EXPECT_EQ(kTitleRecordLength, 24775u);
  EXPECT_EQ(kGlyphRecordLength, 95u);
  // The glyph file holds 97 glyphs.
  EXPECT_EQ(97 * kGlyphRecordLength, 9215u);
}

TEST(Picture, SizeFromTheHeader) {
  Picture p{{18, 0, 18, 0}};
  EXPECT_EQ(PictureWidth(p), 19u);
  EXPECT_EQ(PictureHeight(p), 19u);
  // The header holds width - 1 and height - 1, low byte first: 0x011F is 287, so 288 wide, and
  // 0x00AB is 171, so 172 high.
  p.block = {0x1F, 0x01, 0xAB, 0x00, 7};
  EXPECT_EQ(PictureWidth(p), 288u);
  EXPECT_EQ(PictureHeight(p), 172u);
  // The largest header value gives 65536, which no longer fits in 16 bits.
  p.block = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(PictureWidth(p), 65536u);
  // Fewer than four bytes are no header, so both sizes are 0 although the width's two bytes are
  // there.
  p.block = {18, 0, 18};
  EXPECT_EQ(PictureWidth(p), 0u);
  EXPECT_EQ(PictureHeight(p), 0u);
}

class PictureFileTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.Path(name); }

  testing_support::TempDir dir_;
};

TEST_F(PictureFileTest, RecordsGoOutAndComeBackByteForByte) {
  testing_support::TestPlatform t;
  std::vector<std::uint8_t> record(kStoneRecordLength);
  for (std::size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<std::uint8_t>(i * 7);
  const int status = t.Run([&] {
    platform::RecordFile file(t.platform, Path("Stone.p1"), 1);
    file.Rewrite("Save");
    WriteRecordBytes(file, record, "Save");
    file.Close("Save");

    // Two records back to back, read in turn from one open file; the rest is ignored.
    dir_.Write("Two.chr", std::string(reinterpret_cast<const char*>(record.data()), 190) + "tail");
    platform::RecordFile two(t.platform, Path("Two.chr"), 1);
    two.Reset("Load");
    // The second read has to go on at byte 95, where the first one ended.
    std::vector<std::uint8_t> first(95), second(95);
    ReadRecordBytes(two, first, "Load");
    ReadRecordBytes(two, second, "Load");
    two.Close("Load");
    EXPECT_TRUE(std::equal(first.begin(), first.end(), record.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), record.begin() + 95));
  });
  EXPECT_EQ(status, 0) << t.text.err.str();
  const std::string onDisk = dir_.Read("Stone.p1");
  EXPECT_EQ(std::vector<std::uint8_t>(onDisk.begin(), onDisk.end()), record);
}

TEST_F(PictureFileTest, AShortFileIsReadPastItsEnd) {
  dir_.Write("Short.p1", std::string(234, 'x'));
  testing_support::TestPlatform t;
  const int status = t.Run([&] {
    platform::RecordFile file(t.platform, Path("Short.p1"), 1);
    file.Reset("LoadResources");
    // The span leaves out the spare last byte, so the read asks for 235 bytes and the file is one
    // short.
    std::vector<std::uint8_t> block(kStoneRecordLength + 1, 0);
    ReadRecordBytes(file, std::span(block).first(kStoneRecordLength), "LoadResources");
  });
  EXPECT_EQ(status, 100);
  EXPECT_EQ(t.text.err.str(), "Runtime error 100 at LoadResources.\n");
}

}  // namespace
}  // namespace pictures
