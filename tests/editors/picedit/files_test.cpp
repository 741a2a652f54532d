// The picture file as the editor makes, reads and writes it, and the ends of a run that its
// file brings about.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picedit_rig.h"

namespace picedit::rig {
namespace {

TEST(PiceditFile, AMissingFileIsMadeAsABlackPictureWithZeroFiller) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;
  };
  const std::vector<Case> cases = {
      {"left at once", {kEscKey}},
      {"saved at once", Join({Keys("s"), {kEscKey}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picedit p;
    p.keys.Then(Keys("y"));
    p.keys.Then(c.keys);
    EXPECT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_EQ(p.text.out.str(), "File 'stone.pic' doesn't exist.\nMake this file? (Y/N)\n");
    EXPECT_EQ(p.File(), StoneFile(Colours{}));
  }
}

TEST(PiceditFile, SavingWithoutChangesGivesBackTheSameBytesFillerIncluded) {
  Picedit p;
  const std::vector<std::uint8_t> original = StoneFile(AllColours(), {0xA5, 0x5A, 0xC3});
  p.WriteFile(original);
  p.keys.Then(Join({Keys("s"), {kRightKey, kDownKey}, Keys("+-s"), {kEscKey}}));
  EXPECT_EQ(p.Run(), 0) << p.text.err.str();
  EXPECT_EQ(p.File(), original);
}

// The report of a run-time error stop as the screen shows it on its first text line.
::testing::AssertionResult ReportOnScreen(const Framebuffer& f, const std::string& line) {
  CleanScreen clean;
  clean.g.WriteTextLine(line);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (f.At(x, y) != clean.g.Frame().At(x, y)) {
        return ::testing::AssertionFailure()
               << "\"" << line << "\" is not on the screen: (" << x << ", " << y << ") differs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PiceditFile, AFileThatCannotBeReadOrWrittenStopsTheEditorInGraphicsMode) {
  struct Case {
    const char* what;
    std::function<void(Picedit&)> prepare;
    std::vector<KeyStroke> keys;
    int status;
    const char* place;
  };
  const std::vector<std::uint8_t> stone = StoneFile(AllColours());
  const std::vector<Case> cases = {
      {"a read-only file",
       [&](Picedit& p) {
         p.WriteFile(stone);
         p.files.MarkReadOnly(kFileName);
       },
       {},
       5,
       "LoadPictureFile"},
      {"a file of 234 bytes",
       [&](Picedit& p) { p.WriteFile(std::vector<std::uint8_t>(stone.begin(), stone.end() - 1)); },
       {},
       100,
       "LoadPictureFile"},
      {"an empty file", [&](Picedit& p) { p.WriteFile({}); }, {}, 100, "LoadPictureFile"},
      {"a disk that fills up while saving",
       [&](Picedit& p) {
         p.WriteFile(stone);
         p.files.FailWrite(kFileName, 100);
       },
       Join({{kSpaceKey}, Keys("s")}), 101, "SavePictureFile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picedit p;
    c.prepare(p);
    if (!c.keys.empty()) {
      p.keys.Then(c.keys);
    }
    EXPECT_EQ(p.Run(), c.status);
    const std::string line = "Runtime error " + std::to_string(c.status) + " at " + c.place + ".";
    EXPECT_EQ(p.text.err.str(), line + "\n");
    EXPECT_TRUE(p.platform.graphics.InGraphicsMode());
    EXPECT_TRUE(ReportOnScreen(p.Screen(), line));
  }
}

// A recognisable colour for every pixel of an odd-sized picture, never black.
int OddColour(int x, int y) {
  return 1 + (x + 3 * y) % 15;
}

std::vector<std::uint8_t> Record(int width, int height) {
  return game::fixtures::MakePicture(width, height, OddColour).block;
}

// Bytes past the record up to 235 are white, so that reading past the header's size shows.
std::vector<std::uint8_t> PaddedTo235(std::vector<std::uint8_t> bytes) {
  bytes.resize(235, 0xFF);
  return bytes;
}

std::vector<std::uint8_t> HeaderOnly(std::uint16_t widthWord, std::uint16_t heightWord) {
  return PaddedTo235(
      {static_cast<std::uint8_t>(widthWord & 0xFF), static_cast<std::uint8_t>(widthWord >> 8),
       static_cast<std::uint8_t>(heightWord & 0xFF), static_cast<std::uint8_t>(heightWord >> 8)});
}

TEST(PiceditFile, AHeaderOfAnotherSizeIsDrawnAsFarAsTheBlockHoldsAndSavedAs19By19) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    int drawnWidth;  // of the picture as it shows
    int drawnRows;
  };
  const std::vector<Case> cases = {
      {"header words 639 and 479", HeaderOnly(639, 479), 640, 0},
      {"header words 65535 and 65535", HeaderOnly(65535, 65535), 65536, 0},
      {"a whole 640 x 480 picture's file", Record(640, 480), 640, 0},
      {"a 1 x 1 picture (header words 0 and 0)", PaddedTo235(Record(1, 1)), 1, 1},
      {"a 9 x 9 picture", PaddedTo235(Record(9, 9)), 9, 9},
      {"a 101 x 1 picture, wider than the preview", PaddedTo235(Record(101, 1)), 101, 1},
      {"a 19 x 40 picture, whose rows past the 19th are never read", Record(19, 40), 19, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picedit p;
    p.WriteFile(c.file);
    p.keys.Then(Join({Keys("s"), {kEscKey}}));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();

    // What was drawn of the file, in an area around the preview wider and taller than it.
    const auto drawn = [&](int x, int y) {
      return x < c.drawnWidth && y < c.drawnRows ? OddColour(x, y) : 0;
    };
    const Framebuffer& start = p.keys.screens().at(0);
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 120; ++x) {
        ASSERT_EQ(start.At(300 + x, 150 + y), drawn(x, y))
            << "at (" << 300 + x << ", " << 150 + y << ")";
      }
    }
    const Colours shown = Colours::Of([&](int x, int y) { return drawn(x - 1, y - 1); });
    EXPECT_TRUE(ShowsPicture(start, shown, 1, 1));

    // The save holds the preview's 19 x 19 pixels; the filler bytes are the block's, as read.
    EXPECT_EQ(p.File(), StoneFile(shown, {c.file[232], c.file[233], c.file[234]}));
  }
}

}  // namespace
}  // namespace picedit::rig
