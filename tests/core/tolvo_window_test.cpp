// The game program itself in a real window on a virtual X server, started in a directory of
// the data files as `make play` starts it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mkassets/asset_files.h"
#include "screen/screen_rig.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
// After the test framework, whose names the X headers' macros would otherwise replace.
#include "support/x_screen.h"

namespace {

using testing_support::ChildProcess;
using testing_support::FocusedWindow;
using testing_support::GeometryOf;
using testing_support::OutputOn;
using testing_support::PaletteRgb;
using testing_support::PixelMapping;
using testing_support::ScreenPixel;
using testing_support::TempDir;
using testing_support::VirtualDisplay;
using testing_support::WindowEnvironment;

// A pixel of the yellow frame around "Play New Game", which comes with the menu.
std::pair<int, int> MenuFramePixel() {
  screen::fixtures::ScreenRig r;
  r.screen.HighlightItem(0);
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (r.At(x, y) == screen::kYellow) {
        return {x, y};
      }
    }
  }
  return {-1, -1};
}

// Waits for the menu's frame in the game's window (the title stays for seven seconds first).
bool MenuShows(const VirtualDisplay& x, const std::string& window) {
  const PixelMapping map{GeometryOf(x, window), 2};
  const auto [fx, fy] = MenuFramePixel();
  if (fx < 0) {
    return false;
  }
  for (int tries = 0; tries < 600; ++tries) {
    if (ScreenPixel(x, map.X(fx), map.Y(fy)) == PaletteRgb(screen::kYellow)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Ends the game from its menu with Esc. The menu empties the type-ahead buffer as it starts to
// wait for a key, so an Esc sent the moment its frame shows may be emptied away: sent again until
// the game ends. Its exit status, or nothing.
std::optional<int> EndFromTheMenu(const VirtualDisplay& x, ChildProcess& tolvo) {
  std::optional<int> status;
  for (int tries = 0; tries < 10 && !status; ++tries) {
    OutputOn(x, {"xdotool", "key", "Escape"});
    status = tolvo.Wait(2000);
  }
  return status;
}

TEST(TolvoWindow, OpensWithTheTitleThenTheMenuAndEscEndsTheGame) {
  VirtualDisplay x;
  if (!x.Running()) {
    GTEST_SKIP() << "no X server for the window test: " << x.Problem();
  }
  TempDir dir;
  for (const assets::AssetFile& file : assets::AssetFiles()) {
    dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
  ChildProcess::Options options;
  options.environment = WindowEnvironment(x);
  testing_support::CurrentDirectory here(dir.path());
  ChildProcess tolvo({TOLVO}, options);
  ASSERT_TRUE(tolvo.Started());
  const std::string window = FocusedWindow(x, "tolvo");
  ASSERT_FALSE(window.empty()) << "no window";
  ASSERT_TRUE(MenuShows(x, window)) << "no menu after 30 seconds";
  EXPECT_EQ(EndFromTheMenu(x, tolvo), 0);
  EXPECT_EQ(dir.Read("Tolvo.Scr").size(), 960u) << "the hiscore file is made at the start";
}

// A game played in the window with --record, replayed on the headless runner in a fresh copy of
// the data set: the replay fits the record to its end and writes the same hiscore file. However
// the keys fall in time, the record holds what the game read, so the test does not hang on it.
TEST(TolvoWindow, AGameRecordedInTheWindowReplaysOnTheRunner) {
  VirtualDisplay x;
  if (!x.Running()) {
    GTEST_SKIP() << "no X server for the window test: " << x.Problem();
  }
  TempDir played;
  TempDir replayed;
  for (const assets::AssetFile& file : assets::AssetFiles()) {
    played.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    replayed.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
  const std::string record = played.Path("game.rec");
  ChildProcess::Options options;
  options.environment = WindowEnvironment(x);
  std::optional<int> status;
  {
    testing_support::CurrentDirectory here(played.path());
    ChildProcess tolvo({TOLVO, "--record", record}, options);
    ASSERT_TRUE(tolvo.Started());
    const std::string window = FocusedWindow(x, "tolvo");
    ASSERT_FALSE(window.empty()) << "no window";
    ASSERT_TRUE(MenuShows(x, window)) << "no menu after 30 seconds";
    // A game: its countdown, moves, turns, drops and a pause; given up; then the menu ends it.
    OutputOn(x, {"xdotool", "key",  "Return", "sleep", "5",     "key",   "--delay", "150",
                 "Left",    "Left", "Up",     "space", "Right", "Down",  "space",   "p",
                 "sleep",   "0.5",  "x",      "Right", "space", "Escape"});
    status = EndFromTheMenu(x, tolvo);
  }
  ASSERT_EQ(status, 0);
  ASSERT_EQ(played.Read("game.rec").rfind("tolvo-record 1 tolvo\n", 0), 0u);

  testing_support::CurrentDirectory here(replayed.path());
  EXPECT_EQ(testing_support::RunToEnd({HEADLESS, "--replay", record, "tolvo"}, 60000), 0);
  EXPECT_EQ(replayed.Read("Tolvo.Scr"), played.Read("Tolvo.Scr"));
  EXPECT_EQ(played.Read("Tolvo.Scr").size(), 960u);
}

}  // namespace
