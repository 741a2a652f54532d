// The programs themselves on the real machine with no display to be had: each ends at its first
// drawing with our one line and status 1, and writes nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mkassets/asset_files.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::CurrentDirectory;
using testing_support::TempDir;

// Whatever could lead a program to a display: the test's own session's among them.
const std::vector<std::string> kDisplayVariables = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                                    "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};

TEST(NoDisplay, EachProgramEndsWithOurLineAndStatus1HavingWrittenNothing) {
  // The editors get an existing file: for a missing one they ask on the text screen first.
  const std::vector<std::vector<std::string>> programs = {
      {TOLVO}, {PICEDIT, "Tolvo.p3"}, {TUNEEDIT, "Tolvo.T2"}};
  for (const std::vector<std::string>& argv : programs) {
    SCOPED_TRACE(argv.front());
    TempDir dir;
    for (const assets::AssetFile& file : assets::AssetFiles()) {
      dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    }
    const std::vector<std::string> before = dir.Entries();
    ChildProcess::Options options;
    options.unset = kDisplayVariables;
    // Should anything go to the user's data directory, it shows in the entries.
    options.environment = {"XDG_DATA_HOME=" + dir.Path("home")};
    options.pipeOutput = true;
    options.extraOutputFd = STDERR_FILENO;
    CurrentDirectory here(dir.path());
    ChildProcess program(argv, options);
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.Wait(20000), 1);
    EXPECT_EQ(LinesUntilTheEnd(program, false),
              std::vector<std::string>{"Graphics error: no graphics display could be opened."});
    EXPECT_EQ(LinesUntilTheEnd(program, true), std::vector<std::string>{}) << "on standard error";
    EXPECT_EQ(dir.Entries(), before);
    for (const assets::AssetFile& file : assets::AssetFiles()) {
      EXPECT_EQ(dir.Read(file.name), std::string(file.bytes.begin(), file.bytes.end()))
          << file.name;
    }
  }
}

}  // namespace
