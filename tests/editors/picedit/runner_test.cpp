// The picture editor run by the headless runner in a directory of its own: the names it takes
// and the stops that come before any editing.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editors/picedit/picture_editor.h"
#include "picedit_files.h"
#include "platform/headless/runner.h"
#include "support/memory_files.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace picedit {
namespace {

using fixtures::BlackStone;

const std::vector<platform::headless::Program> kPrograms = {{"picedit", RunPicedit}};

std::string Offer(const std::string& name) {
  return "File '" + name + "' doesn't exist.\nMake this file? (Y/N)\n";
}

class PiceditRunner : public ::testing::Test {
 protected:
  // Runs picedit on `name` (none when not given) with the key script.
  int Run(std::optional<std::string> name, const std::string& script) {
    std::vector<std::string> args = {"--keys", aside_.Write("keys.txt", script), "picedit"};
    if (name) {
      args.push_back(*name);
    }
    out_.str("");
    err_.str("");
    return platform::headless::RunHeadless(args, kPrograms, out_, err_);
  }

  testing_support::TempDir work_;
  testing_support::CurrentDirectory here_{work_.path()};
  testing_support::TempDir aside_;  // the key script
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(PiceditRunner, NoNameEndsWithTwoLinesAndStatus1) {
  EXPECT_EQ(Run(std::nullopt, "key y esc\n"), 1);
  EXPECT_EQ(out_.str(), "No file name specified.\nHave to give name of file to process.\n");
  EXPECT_EQ(err_.str(), "");
  EXPECT_TRUE(work_.Entries().empty());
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
  testing_support::MemoryFiles files(disk);
  files.MarkReadOnly("a.pic");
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
