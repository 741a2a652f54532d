/*
 * Runs the resource loader against picture files on disk and checks the picture blocks it fills,
 * the exit status and what reaches the screen. The fixture writes the default files into a
 * temporary directory and puts a file service that can be told to fail on top of the disk one, so
 * a test spoils a file first and loads afterwards. Blocks filled before a failure stay in the
 * caller's pictures, which lets the tests tell how far a stopped load came.
 */
#include "game/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/game_settings.h"
#include "game/rules/playfield.h"
#include "game/screen.h"
#include "mkassets/asset_files.h"
#include "support/memory_files.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace {

using pictures::GamePictures;
using testing_support::CurrentDirectory;
using testing_support::MemoryFiles;
using testing_support::TempDir;
using testing_support::TestPlatform;

// The default data set in a directory of its own, the game's records around a screen, and a
// run of the loader there.
class Loading : public ::testing::Test {
 protected:
  // The base members are ready before the body runs, so the files are in place before a test body
  // can damage them or load.
  Loading() : here_(dir_.path()), faulty_(disk_), t_(&faulty_) { WritePictureFiles(dir_); }

  // The default picture files, written into `dir`.
  static void WritePictureFiles(const TempDir& dir) {
    for (const assets::AssetFile& file : assets::PictureFiles()) {
      dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    }
  }

  // Runs the loader on `t` into `pics`, around a screen of `settings` and `field`; the status
  // is the program's.
  static int RunLoader(TestPlatform& t, GamePictures& pics,
                       const game::rules::GameSettings& settings,
                       const game::rules::Playfield& field) {
    // The screen lives just for this run, while the pictures belong to the caller and can still be
    // examined after a failed load.
    return t.Run([&] {
      game::Screen screen(t.platform.graphics, t.platform.random, pics, settings, field);
      game::LoadResources(t.platform, screen, pics);
    });
  }

  // An unknown name gives an empty string, which cannot equal the bytes of a filled block.
  std::string Original(const std::string& name) const {
    for (const assets::AssetFile& file : assets::PictureFiles()) {
      if (file.name == name) {
        return std::string(file.bytes.begin(), file.bytes.end());
      }
    }
    return {};
  }

  int Load() { return RunLoader(t_, pictures_, settings_, field_); }

  bool NothingDrawn() const {
    const auto& pixels = t_.platform.graphics.Frame().pixels;
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
  }

  // The block must hold at least n bytes. Callers pass the record length, one less than the block
  // size, and so leave the extra last byte unchecked.
  static std::string Bytes(const pictures::Picture& p, std::size_t n) {
    return std::string(p.block.begin(), p.block.begin() + static_cast<std::ptrdiff_t>(n));
  }

  // The order of these members matters: here_ needs the path of dir_, faulty_ wraps disk_, t_
  // keeps the address of faulty_, and field_ draws on settings_ and t_. Destruction runs the other
  // way round.
  TempDir dir_;
  CurrentDirectory here_;
  platform::DiskFileService disk_;
  MemoryFiles faulty_;
  TestPlatform t_;
  game::rules::GameSettings settings_{};
  game::rules::Playfield field_{settings_, t_.platform.random};
  GamePictures pictures_;
};

TEST_F(Loading, ReadsEveryPictureIntoABlockOneByteLongerAndShowsTheTitle) {
  // Tolvo.p0 and Tolvo.p8 would fail if anything opened them.
  faulty_.FailOpen("Tolvo.p0", 2);
  faulty_.FailOpen("Tolvo.p8", 2);
  ASSERT_EQ(Load(), 0) << t_.text.err.str();

  EXPECT_EQ(pictures_.title.block.size(), 24776u);
  EXPECT_EQ(Bytes(pictures_.title, 24775), Original("Tolvo.ttl"));
  for (int k = 1; k <= 7; ++k) {
    const std::string name = "Tolvo.p" + std::to_string(k);
    EXPECT_EQ(pictures_.stones[k].block.size(), 236u) << name;
    EXPECT_EQ(Bytes(pictures_.stones[k], 235), Original(name)) << name;
  }
  const std::string font = Original("Tolvo.chr");
  // Glyph records lie back to back, 95 bytes each: glyph 2 starts at byte 190, and all 97 take
  // 9215 bytes.
  for (std::size_t g = 0; g < 97; ++g) {
    EXPECT_EQ(pictures_.glyphs[g].block.size(), 96u);
    EXPECT_EQ(Bytes(pictures_.glyphs[g], 95), font.substr(95 * g, 95)) << "glyph " << g;
  }
  EXPECT_TRUE(pictures_.stones[0].block.empty());
  EXPECT_FALSE(NothingDrawn());
}

TEST_F(Loading, ReadsAFixedNumberOfBytesWhateverTheFileHolds) {
  // A longer stone file loads; the bytes after the record are ignored.
  dir_.Write("Tolvo.p3", Original("Tolvo.p3") + "extra");
  ASSERT_EQ(Load(), 0) << t_.text.err.str();
  EXPECT_EQ(Bytes(pictures_.stones[3], 235), Original("Tolvo.p3"));
}

TEST_F(Loading, EachDamagedFileStopsTheProgramWithItsError) {
  struct Case {
    const char* what;
    std::function<void(TempDir&, MemoryFiles&, const std::string&)> damage;
    int status;
    bool titleShown;
  };
  const std::vector<Case> cases = {
      {"a stone file of 234 bytes",
       [](TempDir& d, MemoryFiles&, const std::string& p3) {
         // One byte short of the 235-byte record, which ends the run with status 100 instead of a
         // partly filled stone.
         d.Write("Tolvo.p3", p3.substr(0, 234));
       },
       100, false},
      {"a missing Tolvo.p5",
       [](TempDir& d, MemoryFiles&, const std::string&) {
         std::filesystem::remove(d.Path("Tolvo.p5"));
       },
       2, false},
      {"a missing title",
       [](TempDir& d, MemoryFiles&, const std::string&) {
         std::filesystem::remove(d.Path("Tolvo.ttl"));
       },
       2, false},
      {"a read-only picture file",
       [](TempDir&, MemoryFiles& f, const std::string&) { f.FailOpen("Tolvo.p1", 5); }, 5, false},
      {"a glyph file of 9214 bytes",
       [](TempDir& d, MemoryFiles&, const std::string&) {
         // 97 glyphs of 95 bytes need 9215, so this file is one byte short. The title is already
         // on the screen when the glyphs fail, unlike in the cases above.
         d.Write("Tolvo.chr", std::string(9214, '\0'));
       },
       100, true},
  };
  for (const Case& c : cases) {
    // Every case gets its own directory, file services and platform, so damage from one cannot
    // reach the next. The damage has to come after the files are written and before the loader
    // runs.
    TempDir dir;
    CurrentDirectory here(dir.path());
    WritePictureFiles(dir);
    platform::DiskFileService disk;
    MemoryFiles faulty(disk);
    c.damage(dir, faulty, Original("Tolvo.p3"));
    TestPlatform t(&faulty);
    game::rules::GameSettings settings{};
    game::rules::Playfield field(settings, t.platform.random);
    GamePictures pics;
    const int status = RunLoader(t, pics, settings, field);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(t.text.err.str(),
              "Runtime error " + std::to_string(c.status) + " at LoadResources.\n")
        << c.what;
    // The search for the title skips 640 * 145 = 92800 pixels, the part at the top that holds the
    // error report.
    const auto& pixels = t.platform.graphics.Frame().pixels;
    // The report is on the screen too; the title is the only other thing that could be.
    const bool titleShown = std::any_of(pixels.begin() + 640 * 145, pixels.end(),
                                        [](std::uint8_t p) { return p != 0; });
    EXPECT_EQ(titleShown, c.titleShown) << c.what;
  }
}

TEST_F(Loading, AMissingStoneStopsAfterTheOnesBefore) {
  std::filesystem::remove(dir_.Path("Tolvo.p5"));
  EXPECT_EQ(Load(), 2);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(Bytes(pictures_.stones[k], 235), Original("Tolvo.p" + std::to_string(k)));
  }
  // A file that cannot be opened leaves its block unsized, whereas a short read leaves a sized
  // one, as with the last glyph in the next test.
  EXPECT_TRUE(pictures_.stones[5].block.empty());
}

TEST_F(Loading, AShortGlyphFileFailsAtTheLastGlyph) {
  dir_.Write("Tolvo.chr", Original("Tolvo.chr").substr(0, 9214));
  EXPECT_EQ(Load(), 100);
  // Glyph 95 takes bytes 9025 to 9119 and is complete; glyph 96 starts at 9120 and lacks its last
  // byte.
  EXPECT_EQ(Bytes(pictures_.glyphs[95], 95), Original("Tolvo.chr").substr(95 * 95, 95));
  EXPECT_EQ(pictures_.glyphs[96].block.size(), 96u);
}

}  // namespace
