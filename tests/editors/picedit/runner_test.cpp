// The frame's dialogue as the picture editor shows it, run by the headless runner in a
// directory of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editors/picedit/picture_editor.h"
#include "picedit_files.h"
#include "platform/framebuffer.h"
#include "platform/headless/runner.h"
#include "support/faulty_files.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace picedit {
namespace {

using fixtures::BlackStone;
using fixtures::kQuestion;
using platform::kScreenHeight;
using platform::kScreenWidth;

const std::vector<platform::headless::Program> kPrograms = {{"picedit", RunPicedit}};

// Below the help lines only the closing question is ever drawn.
constexpr int kBelowHelp = 350;

std::string Offer(const std::string& name) {
  return "File '" + name + "' doesn't exist.\nMake this file? (Y/N)\n";
}

class PiceditRunner : public ::testing::Test {
 protected:
  // Runs picedit on `name` (none when not given) with the key script; the last screen is kept.
  int Run(std::optional<std::string> name, const std::string& script) {
    std::vector<std::string> args = {"--keys", aside_.Write("keys.txt", script), "--screen",
                                     aside_.Path("screen.png"), "picedit"};
    if (name) {
      args.push_back(*name);
    }
    std::filesystem::remove(aside_.Path("screen.png"));
    out_.str("");
    err_.str("");
    return platform::headless::RunHeadless(args, kPrograms, out_, err_);
  }

  std::vector<std::uint8_t> Screen() const {
    return testing_support::ReadScreenPng(aside_.Path("screen.png"));
  }

  // Whether the part of the last screen below the help lines shows the closing question, or
  // (with `asked` false) nothing.
  ::testing::AssertionResult QuestionShown(bool asked) const {
    const std::vector<std::uint8_t> screen = Screen();
    if (screen.empty()) {
      return ::testing::AssertionFailure() << "no screen";
    }
    testing_support::TestPlatform clean;
    platform::Graphics& g = clean.platform.graphics;
    g.InitGraph();
    if (asked) {
      g.SetColor(15);
      g.OutTextXY(0, 400, kQuestion);
    }
    for (int y = kBelowHelp; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (screen[y * kScreenWidth + x] != g.Frame().At(x, y)) {
          return ::testing::AssertionFailure() << "(" << x << ", " << y << ") differs";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  testing_support::TempDir work_;
  testing_support::CurrentDirectory here_{work_.path()};
  testing_support::TempDir aside_;  // the key script and the screen
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(PiceditRunner, NoNameEndsWithTwoLinesAndStatus1) {
  EXPECT_EQ(Run(std::nullopt, "key y esc\n"), 1);
  EXPECT_EQ(out_.str(), "No file name specified.\nHave to give name of file to process.\n");
  EXPECT_EQ(err_.str(), "");
  EXPECT_TRUE(work_.Entries().empty());
}

TEST_F(PiceditRunner, AMissingFileIsMadeOnlyAfterYesInEitherCase) {
  struct Case {
    const char* script;
    int status;
  };
  const std::vector<Case> cases = {
      {"key n\n", 2},     {"key N\n", 2},     {"key esc x enter up del n\n", 2},
      {"key y esc\n", 0}, {"key Y esc\n", 0}, {"key esc x enter up del Y esc\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(work_.Path("a.pic"));
    EXPECT_EQ(Run("a.pic", c.script), c.status) << err_.str();
    EXPECT_EQ(out_.str(), Offer("a.pic"));
    EXPECT_EQ(err_.str(), "");
    if (c.status == 2) {
      EXPECT_TRUE(work_.Entries().empty());
    } else {
      // Made at once, and left without a save: a black picture.
      EXPECT_EQ(work_.Entries(), std::vector<std::string>{"a.pic"});
      EXPECT_EQ(work_.Read("a.pic").substr(0, 232), BlackStone().substr(0, 232));
      EXPECT_EQ(work_.Read("a.pic").size(), 235u);
    }
  }
}

// A name in a missing directory is offered like any missing file and fails when it is made; a
// directory is no picture file and is refused before any question.
TEST_F(PiceditRunner, ANameThatCannotBeMadeOrIsNoFileStopsWithItsRunTimeError) {
  std::filesystem::create_directory(work_.Path("pics"));
  struct Case {
    const char* name;
    int status;
    bool offered;
  };
  for (const Case& c : {Case{"nodir/a.pic", 3, true}, Case{"pics", 5, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.name, "key y esc\n"), c.status);
    EXPECT_EQ(out_.str(), c.offered ? Offer(c.name) : "");
    const std::string line = "Runtime error " + std::to_string(c.status) + " at ";
    EXPECT_TRUE(err_.str().starts_with(line)) << err_.str();
    EXPECT_TRUE(err_.str().ends_with(".\n")) << err_.str();
    EXPECT_EQ(work_.Entries(), std::vector<std::string>{"pics"});
    EXPECT_TRUE(work_.Entries("pics").empty());
  }
}

TEST_F(PiceditRunner, AChangeIsAskedAboutOnLeavingUnlessItWasSaved) {
  work_.Write("a.pic", BlackStone());
  // Colour 1 into the top-left pixel, saved: no question.
  ASSERT_EQ(Run("a.pic", "key + space s esc\n"), 0) << err_.str();
  EXPECT_TRUE(QuestionShown(false));
  const std::string saved = work_.Read("a.pic");
  ASSERT_NE(saved, BlackStone());

  // Colour 2 into the pixel beside it, then leaving with an answer.
  struct Case {
    const char* answer;
    bool saves;
  };
  const std::vector<Case> cases = {
      {"n", false}, {"N", false}, {"esc x enter s space n", false},
      {"y", true},  {"Y", true},  {"esc x enter s space Y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    work_.Write("a.pic", saved);
    EXPECT_EQ(Run("a.pic", std::string("key right + + space esc\nkey ") + c.answer + "\n"), 0)
        << err_.str();
    EXPECT_TRUE(QuestionShown(true));
    if (!c.saves) {
      EXPECT_EQ(work_.Read("a.pic"), saved);
      continue;
    }
    // The file holds both pixels, as the editor shows it when it is started again.
    EXPECT_EQ(work_.Read("a.pic").size(), 235u);
    EXPECT_EQ(Run("a.pic", "key esc\n"), 0) << err_.str();
    const std::vector<std::uint8_t> screen = Screen();
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen[150 * kScreenWidth + 300], 1);
    EXPECT_EQ(screen[150 * kScreenWidth + 301], 2);
    EXPECT_EQ(screen[150 * kScreenWidth + 302], 0);
  }
  EXPECT_EQ(work_.Entries(), std::vector<std::string>{"a.pic"});
}

TEST_F(PiceditRunner, NamesOfUpTo250CharactersAreTakenLongerOnesRefused) {
  // 250 is within the file system's 255 bytes for a name, with room for the temporary name
  // beside it while saving.
  const std::string longest(250, 'p');
  EXPECT_EQ(Run(longest, "key y + space s esc\n"), 0) << err_.str();
  EXPECT_EQ(out_.str(), Offer(longest));
  EXPECT_EQ(work_.Entries(), std::vector<std::string>{longest});
  EXPECT_EQ(work_.Read(longest).size(), 235u);

  std::filesystem::remove(work_.Path(longest));
  for (const std::size_t length : {251u, 255u, 400u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Run(std::string(length, 'p'), "key y esc\n"), 1);
    EXPECT_NE(out_.str().find("too long"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("250"), std::string::npos) << out_.str();
    EXPECT_EQ(out_.str().find("doesn't exist"), std::string::npos) << out_.str();
    EXPECT_TRUE(work_.Entries().empty());
  }
}

TEST(PiceditReadOnly, AReadOnlyFilePassesTheExistenceTestAndStopsWith5WhenLoaded) {
  testing_support::TempDir dir;
  testing_support::CurrentDirectory here(dir.path());
  dir.Write("a.pic", BlackStone());
  platform::DiskFileService disk;
  testing_support::ReadOnlyFiles files(disk);
  files.Mark("a.pic");
  testing_support::TestPlatform t(&files, "a.pic");
  t.keys.Type("y\x1b");
  EXPECT_EQ(RunPicedit(t.platform), 5);
  EXPECT_EQ(t.text.out.str(), "");
  EXPECT_TRUE(t.text.err.str().starts_with("Runtime error 5 at ")) << t.text.err.str();
  // The stop comes in graphics mode.
  EXPECT_TRUE(t.platform.graphics.InGraphicsMode());
  EXPECT_EQ(t.display.closed, 0);
  EXPECT_EQ(dir.Read("a.pic"), BlackStone());
}

TEST(PiceditGraphics, WithoutGraphicsTheFirstDrawingEndsTheEditorWithStatus1) {
  struct Case {
    const char* what;
    bool exists;
    const char* keys;
    const char* before;  // the text screen before the graphics layer's message
  };
  const std::vector<Case> cases = {
      {"an existing file", true, "\x1b", ""},
      // The new picture is taken from the screen before its file is made.
      {"a new file", false, "y\x1b", "File 'a.pic' doesn't exist.\nMake this file? (Y/N)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    testing_support::CurrentDirectory here(dir.path());
    if (c.exists) {
      dir.Write("a.pic", BlackStone());
    }
    testing_support::TestPlatform t(nullptr, "a.pic");
    t.display.fails = true;
    t.keys.Type(c.keys);
    EXPECT_EQ(RunPicedit(t.platform), 1);
    const std::string out = t.text.out.str();
    EXPECT_TRUE(out.starts_with(c.before)) << out;
    EXPECT_GT(out.size(), std::string(c.before).size()) << "no message";
    EXPECT_EQ(t.text.err.str(), "");
    EXPECT_EQ(dir.Entries(),
              c.exists ? std::vector<std::string>{"a.pic"} : std::vector<std::string>{});
    if (c.exists) {
      EXPECT_EQ(dir.Read("a.pic"), BlackStone());
    }
  }
}

}  // namespace
}  // namespace picedit
