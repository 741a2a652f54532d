// A program on a machine without a sound device: playing a tune, it writes nothing on the
// terminal, whatever the sound library would have said about the missing card.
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
using testing_support::LinesUntilTheEnd;
using testing_support::TempDir;
using testing_support::VirtualDisplay;

TEST(NoSoundDevice, PlayingATuneWritesNothingOnTheTerminal) {
  if (access("/dev/snd", F_OK) == 0) {
    GTEST_SKIP() << "this machine has a sound device";
  }
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  // ALSA's library, SDL's order of drivers (ALSA among them), and a driver SDL does not have.
  for (const char* driver : {"alsa", "", "no-such-driver"}) {
    SCOPED_TRACE(std::string("SDL_AUDIODRIVER=") + driver);
    TempDir dir;
    for (const assets::AssetFile& file : assets::AssetFiles()) {
      dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    }
    ChildProcess::Options options;
    for (const std::string& entry : testing_support::WindowEnvironment(x)) {
      if (entry.starts_with("SDL_AUDIODRIVER=")) {
        options.environment.push_back(std::string("SDL_AUDIODRIVER=") + driver);
      } else {
        options.environment.push_back(entry);
      }
    }
    // A home of its own, for the sound libraries' settings and run-time files, which they
    // would complain of on the terminal where they cannot be made (as in a build machine's
    // home, often not to be written).
    options.environment.push_back("HOME=" + dir.path());
    options.unset = {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};
    options.pipeOutput = true;
    options.extraOutputFd = STDERR_FILENO;
    CurrentDirectory here(dir.path());
    ChildProcess tuneedit({TUNEEDIT, "Tolvo.T2"}, options);
    ASSERT_TRUE(tuneedit.Started());
    ASSERT_FALSE(testing_support::FocusedWindow(x, "tuneedit").empty()) << "no window";
    // P plays the whole tune (the sound device is looked for at its first note), and Esc,
    // waiting meanwhile, then ends the editor with nothing changed.
    testing_support::OutputOn(x, {"xdotool", "key", "p", "Escape"});
    EXPECT_EQ(tuneedit.Wait(20000), 0);
    EXPECT_EQ(LinesUntilTheEnd(tuneedit, false), std::vector<std::string>{})
        << "on standard output";
    EXPECT_EQ(LinesUntilTheEnd(tuneedit, true), std::vector<std::string>{}) << "on standard error";
  }
}

}  // namespace
