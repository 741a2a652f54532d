// The three programs answer --help and --version on the terminal before any graphics starts,
// so with no display to open a window on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

using testing_support::ChildProcess;
using testing_support::LinesUntilTheEnd;

// The status stays -1 when no exit status comes in time, so a program that hangs cannot pass for
// one that ended with 0.
struct Ran {
  std::vector<std::string> lines;
  int status = -1;
};

Ran WithoutDisplay(const std::vector<std::string>& argv) {
  ChildProcess::Options options;
  options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.pipeOutput = true;
  ChildProcess child(argv, options);
  Ran run;
  // Reading to the end comes before the wait: a child blocked on a full pipe would not exit, and
  // the wait would run out.
  run.lines = LinesUntilTheEnd(child, false);
  run.status = child.Wait(10000).value_or(-1);
  return run;
}

const std::vector<std::pair<std::string, std::string>> kPrograms = {
    {"tolvo", TOLVO}, {"picedit", PICEDIT}, {"tuneedit", TUNEEDIT}};

TEST(ProgramAbout, EachProgramTellsItsVersion) {
  for (const auto& [name, path] : kPrograms) {
    const Ran run = WithoutDisplay({path, "--version"});
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.lines, std::vector<std::string>{name + " " + VERSION}) << name;
  }
}

TEST(ProgramAbout, EachProgramTellsHowToStartItAndWhereToReadMore) {
  for (const auto& [name, path] : kPrograms) {
    const Ran run = WithoutDisplay({path, "--help"});
    EXPECT_EQ(run.status, 0) << name;
    // This has to be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_FALSE(run.lines.empty()) << name;
    // A search with rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.lines.front().rfind("usage: " + name, 0), 0u) << run.lines.front();
    // Section 6 of the manual is for games, section 1 for user commands.
    const std::string page = name + (name == "tolvo" ? "(6)" : "(1)");
    bool names = false;
    for (const std::string& line : run.lines) {
      names = names || line.find(page) != std::string::npos;
    }
    EXPECT_TRUE(names) << name << " names no manual page " << page;
  }
}

}  // namespace
