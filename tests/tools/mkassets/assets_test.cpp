/*
 * Checks the generated pictures, glyphs, stones, title and tunes twice over: as values in memory,
 * and as files on disk. Records are judged by drawing them with the game's own PutImage on a test
 * screen and reading the pixels back, so a wrong record layout shows up as a wrong picture. The
 * small helpers at the top measure a PixelGrid, with colour 0 counting as unlit. The WriteTest
 * fixture adds a directory, which is filled either by WriteAssetFiles inside this process or by
 * running the MKASSETS program, and its contents are compared with what AssetFiles returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mkassets/asset_files.h"
#include "mkassets/font.h"
#include "mkassets/pixel_grid.h"
#include "mkassets/stones.h"
#include "mkassets/title.h"
#include "mkassets/tunes.h"
#include "music/note.h"
#include "music/tune_file.h"
#include "music/tune_set.h"
#include "pictures/picture.h"
#include "platform/image.h"
#include "support/child_process.h"
#include "support/memory_files.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace assets {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::TempDir;
using testing_support::TestPlatform;

// The screen after the game's own PutImage has drawn `image` at the top-left of a black screen.
platform::Framebuffer Drawn(const Bytes& image) {
  // A fresh platform for each call keeps earlier drawings off the screen. Graphics mode is entered
  // before the image is put.
  TestPlatform t;
  t.platform.graphics.InitGraph();
  t.platform.graphics.PutImage(0, 0, image);
  return t.platform.graphics.Frame();
}

// The width x height corner of the screen after drawing `image`.
PixelGrid Decoded(const Bytes& image, int width, int height) {
  // Whatever the image draws outside this corner is dropped here, so a test that looks for spilled
  // pixels has to use Drawn itself.
  const platform::Framebuffer frame = Drawn(image);
  PixelGrid grid(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      grid.Set(x, y, frame.At(x, y));
  return grid;
}

// A grid's pixels as the key of a set or a map. Strings rather than byte vectors: g++ -O3
// takes the vectors' memcmp for an overread.
std::string PixelsKey(const PixelGrid& grid) {
  return std::string(grid.pixels.begin(), grid.pixels.end());
}

// Counts the pixels of any colour but 0.
std::size_t Lit(const PixelGrid& grid) {
  return static_cast<std::size_t>(
      std::count_if(grid.pixels.begin(), grid.pixels.end(), [](std::uint8_t c) { return c; }));
}

// The colour most of the non-black pixels have.
int MainColour(const PixelGrid& grid) {
  // One counter for each of the sixteen colours, so a pixel value must be below 16. On a tie
  // max_element gives the first, which is the lowest colour, and an all-black grid gives 0.
  std::array<int, 16> count{};
  for (std::uint8_t c : grid.pixels)
    if (c != 0)
      ++count[c];
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

// The lowest row with a set pixel, -1 for none.
int LowestRow(const PixelGrid& grid) {
  // The search goes from the bottom up, so the first lit pixel it meets lies on the answer's row.
  for (int y = grid.height - 1; y >= 0; --y)
    for (int x = 0; x < grid.width; ++x)
      if (grid.At(x, y) != 0)
        return y;
  return -1;
}

// Counts lit pixels and not the span they cover: a column lit at rows 2 and 5 gives 2.
int ColumnHeight(const PixelGrid& grid, int x) {
  int n = 0;
  for (int y = 0; y < grid.height; ++y)
    n += grid.At(x, y) != 0;
  return n;
}

// The leftmost and rightmost columns with a set pixel.
std::pair<int, int> InkColumns(const PixelGrid& grid) {
  // These starting values survive when the grid is blank. A blank grid 12 wide gives {12, -1},
  // whose width by last - first + 1 is -12, so a blank glyph cannot pass the width check.
  int first = grid.width, last = -1;
  for (int x = 0; x < grid.width; ++x) {
    if (ColumnHeight(grid, x) > 0) {
      first = std::min(first, x);
      last = x;
    }
  }
  return {first, last};
}

// Compares lit against unlit and ignores which colour a pixel has. The loop runs over a's pixels,
// so b must have at least as many.
int PixelsApart(const PixelGrid& a, const PixelGrid& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    n += (a.pixels[i] != 0) != (b.pixels[i] != 0);
  return n;
}

TEST(PictureRecord, DrawsBackAsTheGrid) {
  // Widths on both sides of a byte boundary and every colour, through the game's PutImage.
  for (const auto& [w, h] :
       {std::pair{1, 1}, std::pair{8, 2}, std::pair{9, 3}, std::pair{19, 5}, std::pair{17, 16}}) {
    PixelGrid grid(w, h);
    // As 7 and 16 share no factor, sixteen neighbouring pixels in a row take sixteen different
    // colours, so the rows of 17 and 19 hold them all. The 1 added keeps the 1 x 1 picture from
    // being black: its pixel is colour 1.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        grid.Set(x, y, static_cast<std::uint8_t>((x * 7 + y * 3 + 1) % 16));
    const Bytes record = PictureRecord(grid);
    ASSERT_EQ(record.size(), pictures::RecordLength(w, h)) << w << " x " << h;
    // The header words hold the size less one: a picture 19 wide has 18 here.
    EXPECT_EQ(platform::ImageWidthWord(record), w - 1);
    EXPECT_EQ(platform::ImageHeightWord(record), h - 1);
    EXPECT_EQ(Decoded(record, w, h), grid) << w << " x " << h;
    EXPECT_EQ(Bytes(record.end() - 3, record.end()), Bytes(3, 0)) << "the filler";
  }
}

TEST(PictureFiles, NamesLengthsAndHeaders) {
  struct Case {
    std::string name;
    std::size_t length;
    std::uint16_t widthWord, heightWord;
  };
  // The order counts, as files are compared by position. The lengths fit rows of four bit planes
  // plus 4 bytes of header and 3 of filler: 19 x 19 needs 3 bytes a plane, so 19 * 4 * 3 + 7 =
  // 235, and 288 x 172 needs 36, so 172 * 4 * 36 + 7 = 24775. A 12 x 11 glyph takes 11 * 4 * 2 + 7
  // = 95, and 97 of those make 9215.
  const std::vector<Case> cases = {
      {"Tolvo.p1", 235, 18, 18}, {"Tolvo.p2", 235, 18, 18},   {"Tolvo.p3", 235, 18, 18},
      {"Tolvo.p4", 235, 18, 18}, {"Tolvo.p5", 235, 18, 18},   {"Tolvo.p6", 235, 18, 18},
      {"Tolvo.p7", 235, 18, 18}, {"Tolvo.chr", 9215, 11, 10}, {"Tolvo.ttl", 24775, 287, 171},
  };
  const std::vector<AssetFile> files = PictureFiles();
  ASSERT_EQ(files.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(files[i].name, c.name);
    ASSERT_EQ(files[i].bytes.size(), c.length) << c.name;
    EXPECT_EQ(platform::ImageWidthWord(files[i].bytes), c.widthWord) << c.name;
    EXPECT_EQ(platform::ImageHeightWord(files[i].bytes), c.heightWord) << c.name;
  }
  // Every glyph record of the font has the glyph header.
  const Bytes& font = files[7].bytes;
  // Index 7 is Tolvo.chr in the table above. Its length was asserted there, which keeps the last
  // span inside the buffer.
  for (std::size_t at = 0; at < font.size(); at += pictures::kGlyphRecordLength) {
    const std::span<const std::uint8_t> record(font.data() + at, pictures::kGlyphRecordLength);
    // The message turns an offset into a character code: the record at 190 is glyph 32 + 190 / 95
    // = 34.
    EXPECT_EQ(platform::ImageWidthWord(record), 11) << "glyph " << 32 + at / 95;
    EXPECT_EQ(platform::ImageHeightWord(record), 10) << "glyph " << 32 + at / 95;
  }
}

// Both lists are made in one process. The comparison between separate runs of the program is in
// TheToolWritesTheSameFilesEveryRun.
TEST(PictureFiles, TheSameEveryTime) {
  const std::vector<AssetFile> first = PictureFiles();
  const std::vector<AssetFile> second = PictureFiles();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].name;
  }
}

TEST(Font, BlankSpaceAndEveryOtherGlyphInsideItsBox) {
  EXPECT_EQ(Lit(Glyph(' ')), 0u);
  for (int code = kFirstGlyph + 1; code <= kLastGlyph; ++code) {
    const platform::Framebuffer frame = Drawn(PictureRecord(Glyph(code)));
    int lit = 0;
    // The area looked at is larger than a glyph, so pixels drawn past the right or bottom edge are
    // caught as well.
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        if (frame.At(x, y) != 0) {
          ++lit;
          // The last column of the box must stay dark too, so that glyphs placed one box width
          // apart do not touch.
          EXPECT_TRUE(x < kGlyphWidth - 1 && y < kGlyphHeight)
              << "glyph " << code << " at " << x << ", " << y;
        }
      }
    }
    EXPECT_GT(lit, 0) << "glyph " << code;
  }
}

TEST(Font, CapitalsAndDigitsOnTheBaselineDescendersBelowIt) {
  // Q is left out of this list, and so are the five letters checked below. Rows count from 0, so
  // the baseline is row 8 and descenders end on row 10, the last of a glyph's eleven.
  for (char c : std::string("ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789abcdefhiklmnorstuvwxz")) {
    EXPECT_EQ(LowestRow(Glyph(c)), 8) << c;
  }
  for (char c : std::string("gjpqy")) {
    EXPECT_EQ(LowestRow(Glyph(c)), 10) << c;
  }
}

TEST(Font, LettersFillTheAdvanceNarrowOnesCentred) {
  // Text reads as words only when the letters leave no more than a small gap between them.
  const std::string narrow = "Iijl10";
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) {
    const auto [first, last] = InkColumns(Glyph(c));
    // The digits 1 and 0 are excused from the width rule along with the thin letters, but are then
    // held to the centring rule below.
    if (narrow.find(c) == std::string::npos) {
      EXPECT_GE(last - first + 1, 9) << c;
    }
  }
  for (char c : narrow + "!.:;'|") {
    const auto [first, last] = InkColumns(Glyph(c));
    // The sum of the two outer columns is twice the middle one, which avoids halves. A stroke on
    // columns 5 and 6 gives 11, the centre of the allowed 9 to 13.
    EXPECT_GE(first + last, 9) << c << " leans left";
    EXPECT_LE(first + last, 13) << c << " leans right";
  }
}

TEST(Font, LookalikesDifferInMoreThanADetail) {
  for (const auto& [a, b] :
       {std::pair{'I', 'l'}, std::pair{'I', '1'}, std::pair{'l', '1'}, std::pair{'O', '0'},
        std::pair{'I', '|'}, std::pair{'l', '|'}, std::pair{'1', '|'}}) {
    EXPECT_GE(PixelsApart(Glyph(a), Glyph(b)), 6) << a << " and " << b;
  }
}

TEST(Font, GlyphsDifferFromOneAnother) {
  std::map<std::string, int> seen;
  for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
    // When the pixels are already in the map, emplace leaves the old entry alone and returns it,
    // so the message can name the earlier twin. The blank space is in the map first, so a second
    // blank glyph fails too.
    const auto [it, fresh] = seen.emplace(PixelsKey(Glyph(code)), code);
    EXPECT_TRUE(fresh) << "glyph " << code << " is glyph " << it->second;
  }
}

TEST(Font, OptionMarksPointLeftThenRight) {
  const PixelGrid left = Glyph(kLeftMark);
  const PixelGrid right = Glyph(kRightMark);
  std::vector<int> leftHeights, rightHeights;
  // Empty columns are skipped, so the margins beside a mark do not count as part of its slope.
  for (int x = 0; x < kGlyphWidth; ++x) {
    if (ColumnHeight(left, x) > 0)
      leftHeights.push_back(ColumnHeight(left, x));
    if (ColumnHeight(right, x) > 0)
      rightHeights.push_back(ColumnHeight(right, x));
  }
  // A solid triangle: its columns grow away from the tip.
  ASSERT_GE(leftHeights.size(), 3u);
  EXPECT_TRUE(std::is_sorted(leftHeights.begin(), leftHeights.end()));
  // is_sorted accepts equal neighbours, and a plain rectangle would pass it. This comparison
  // demands a real slope.
  EXPECT_LT(leftHeights.front(), leftHeights.back());
  ASSERT_GE(rightHeights.size(), 3u);
  // Read from the right, the columns of the right mark must grow just as those of the left mark do
  // from the left.
  EXPECT_TRUE(std::is_sorted(rightHeights.rbegin(), rightHeights.rend()));
  EXPECT_LT(rightHeights.back(), rightHeights.front());
}

TEST(Stones, EachHasItsOwnHueAndShape) {
  std::set<int> mainColours;
  std::set<std::string> emblems;
  for (int k = 1; k <= kStoneCount; ++k) {
    const PixelGrid stone = Decoded(PictureRecord(Stone(k)), kStoneSize, kStoneSize);
    const int main = MainColour(stone);
    // In the sixteen-colour palette k + 8 is the bright partner of k, so stone 3 may be mostly 3
    // or mostly 11.
    EXPECT_TRUE(main == k || main == k + 8) << "stone " << k << " is mostly colour " << main;
    mainColours.insert(main);
    const PixelGrid emblem = StoneEmblem(k);
    EXPECT_GE(Lit(emblem), 20u) << "stone " << k;
    emblems.insert(PixelsKey(emblem));
  }
  // A repeated colour or emblem would fall together in its set and leave fewer entries than
  // stones.
  EXPECT_EQ(mainColours.size(), static_cast<std::size_t>(kStoneCount));
  EXPECT_EQ(emblems.size(), static_cast<std::size_t>(kStoneCount));
}

TEST(Stones, TheEmblemShowsOnTheStone) {
  // Every emblem pixel stands out from the face around it, so the shape can be seen.
  for (int k = 1; k <= kStoneCount; ++k) {
    const PixelGrid stone = Stone(k);
    const PixelGrid emblem = StoneEmblem(k);
    // The emblem may use any tone except the face's own, in which it would vanish.
    const std::uint8_t face = StoneTones(k).face;
    for (int y = 0; y < kStoneSize; ++y) {
      for (int x = 0; x < kStoneSize; ++x) {
        if (emblem.At(x, y) != 0) {
          EXPECT_NE(stone.At(x, y), face) << "stone " << k << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(Title, HoldsEveryStoneColourOnBlack) {
  const PixelGrid title = Title();
  ASSERT_EQ(title.width, kTitleWidth);
  ASSERT_EQ(title.height, kTitleHeight);
  std::set<int> colours(title.pixels.begin(), title.pixels.end());
  // The count starts at 0 to include the black background. Unlike the stones' test, this one wants
  // colour k itself, and k + 8 does not stand in for it.
  for (int k = 0; k <= kStoneCount; ++k) {
    EXPECT_TRUE(colours.contains(k)) << k;
  }
}

TEST(Tunes, NineShortJinglesInTheSpeakersRangeAllDifferent) {
  const auto tunes = Tunes();
  for (std::size_t i = 0; i < tunes.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    // An empty tune ends the test here, before its total is judged.
    ASSERT_FALSE(tunes[i].empty()) << "tune " << k;
    int total = 0;
    for (const music::Note& note : tunes[i]) {
      EXPECT_GE(note.frequency, 200) << "tune " << k;
      EXPECT_LE(note.frequency, 2500) << "tune " << k;
      EXPECT_GE(note.duration, 1) << "tune " << k;
      total += note.duration;
    }
    // The game stands still while a tune plays.
    EXPECT_GE(total, 150) << "tune " << k;
    EXPECT_LE(total, 600) << "tune " << k;
    // Looking back at the earlier tunes alone compares each pair once.
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(tunes[i], tunes[j]) << "tune " << k << " is tune " << j + 1;
    }
  }
}

TEST(TuneFiles, OneForEachDigit) {
  std::vector<std::string> names;
  for (const AssetFile& file : TuneFiles())
    names.push_back(file.name);
  // The order is part of the check, as the vectors are compared element by element.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Tolvo.T1", "Tolvo.T2", "Tolvo.T3", "Tolvo.T4", "Tolvo.T5",
                                      "Tolvo.T6", "Tolvo.T7", "Tolvo.T8", "Tolvo.T9"}));
}

// Gives each test a directory of its own, since the framework builds a new fixture object for each
// one. Written and Expected have the same shape, so comparing them finds missing, surplus and
// altered files at once, whatever order the files were written in.
class WriteTest : public testing::Test {
 protected:
  // The bytes of each file in the directory, by name.
  std::map<std::string, Bytes> Written() const {
    std::map<std::string, Bytes> written;
    for (const std::string& name : dir_.Entries()) {
      const std::string content = dir_.Read(name);
      written[name] = Bytes(content.begin(), content.end());
    }
    return written;
  }
  // The bytes are moved out of the list the loop runs over, so that list is not to be used
  // afterwards.
  static std::map<std::string, Bytes> Expected() {
    std::map<std::string, Bytes> expected;
    for (AssetFile& file : AssetFiles())
      expected[file.name] = std::move(file.bytes);
    return expected;
  }

  TempDir dir_;
};

TEST_F(WriteTest, WritesEveryFileIntoTheDirectory) {
  // The directory goes in as the program's argument, the way the command line would give it.
  TestPlatform t(nullptr, dir_.path());
  const std::vector<AssetFile> files = AssetFiles();
  EXPECT_EQ(platform::RunProgram(t.platform, [&] { return WriteAssetFiles(t.platform, files); }),
            0);
  EXPECT_EQ(Written(), Expected());
  EXPECT_EQ(t.text.err.str(), "");
}

TEST_F(WriteTest, NoDirectoryIsStatusOneWithAMessage) {
  struct Case {
    std::string argument;
    std::string message;
  };
  const std::string missing = dir_.Path("missing");
  const std::string plain = dir_.Write("plain", "x");
  const Case cases[] = {
      {missing, "mkassets: no directory " + missing + "\n"},
      {plain, "mkassets: no directory " + plain + "\n"},
      {"", "usage: mkassets DIR\n"},
  };
  for (const Case& c : cases) {
    TestPlatform t(nullptr, c.argument);
    const std::vector<AssetFile> files = PictureFiles();
    EXPECT_EQ(platform::RunProgram(t.platform, [&] { return WriteAssetFiles(t.platform, files); }),
              1)
        << c.argument;
    EXPECT_EQ(t.text.err.str(), c.message);
  }
  // None of the runs may leave anything behind: the missing directory is not made, and the plain
  // file is still the one entry.
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"plain"});
}

TEST_F(WriteTest, AFailedWriteIsTheRunTimeErrorStop) {
  // The platform is given a pointer to the faulty files, which in turn use the disk. Declaring
  // them in this order makes them outlive it, as locals are destroyed in reverse.
  platform::DiskFileService disk;
  testing_support::MemoryFiles faulty(disk);
  faulty.FailWrite(dir_.Path("Tolvo.chr"), 100);
  TestPlatform t(&faulty, dir_.path());
  const std::vector<AssetFile> files = PictureFiles();
  // The exit status carries the same number as the message.
  EXPECT_EQ(platform::RunProgram(t.platform, [&] { return WriteAssetFiles(t.platform, files); }),
            101);
  EXPECT_EQ(t.text.err.str(), "Runtime error 101 at write Tolvo.chr.\n");
}

TEST_F(WriteTest, TheToolWritesTheSameFilesEveryRun) {
  ASSERT_EQ(testing_support::RunToEnd({MKASSETS, dir_.path()}), 0);
  const std::map<std::string, Bytes> first = Written();
  EXPECT_EQ(first, Expected());
  // The second run finds the files already there, and must replace their contents and not add to
  // them.
  ASSERT_EQ(testing_support::RunToEnd({MKASSETS, dir_.path()}), 0);
  EXPECT_EQ(Written(), first);
  EXPECT_EQ(testing_support::RunToEnd({MKASSETS, dir_.Path("missing")}), 1);
  EXPECT_EQ(testing_support::RunToEnd({MKASSETS}), 1);
}

TEST_F(WriteTest, TheGameReadsBackEveryTuneTheToolWrote) {
  ASSERT_EQ(testing_support::RunToEnd({MKASSETS, dir_.path()}), 0);
  // TuneFileName is told just the number and not the directory, so the reader has to be standing
  // in the directory the tool filled.
  testing_support::CurrentDirectory here(dir_.path());
  const auto tunes = Tunes();
  // Tune numbers start at 1 and the array at 0, hence tunes[k - 1] below.
  for (int k = 1; k <= music::kTuneCount; ++k) {
    TestPlatform t;
    music::Tune tune;
    ASSERT_EQ(t.Run([&] { tune = music::ReadTuneFile(t.platform, music::TuneFileName(k)); }), 0)
        << "Tolvo.T" << k << ": " << t.text.err.str();
    EXPECT_EQ(tune.notes, tunes[k - 1]) << "Tolvo.T" << k;
    // The field is the index of the last note, so a tune of five notes has 4 here.
    EXPECT_EQ(tune.lastNoteIndex + 1u, tunes[k - 1].size()) << "Tolvo.T" << k;
  }
}

}  // namespace
}  // namespace assets
