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
#include "support/png_reader.h"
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
using testing_support::ShownScreen;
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

// What the game refuses to record to or replay from: a faulty command line (64), said on
// standard error before any window opens.
TEST(TolvoCommandLine, RefusesARecordItCannotWriteOrReplay) {
  TempDir dir;
  dir.Write("Tolvo.p1", std::string(100, 'x'));
  dir.Write("edit.rec", "tolvo-record 1 picedit Tolvo.p1\nend 0\n");
  const std::string missing = dir.Path("missing.rec");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--replay"}, "usage: tolvo [--record FILE | --replay FILE]"},
      {{"--record", "a", "b"}, "usage: tolvo [--record FILE | --replay FILE]"},
      {{"--record", dir.path()},
       "tolvo: cannot write the record " + dir.path() + ": not a regular file"},
      {{"--replay", missing},
       "tolvo: cannot read the record " + missing + ": No such file or directory"},
      {{"--replay", dir.path()},
       "tolvo: cannot read the record " + dir.path() + ": is a directory"},
      {{"--replay", dir.Path("Tolvo.p1")},
       "tolvo: " + dir.Path("Tolvo.p1") +
           " is not a record: its first line is not 'tolvo-record 1 PROGRAM'"},
      {{"--replay", dir.Path("edit.rec")},
       "tolvo: " + dir.Path("edit.rec") + " is a record of picedit, not of tolvo"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string err = "err" + std::to_string(++n) + ".txt";
    std::vector<std::string> argv{TOLVO};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProcess::Options options;
    options.errorFile = dir.Path(err);
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    ChildProcess tolvo(argv, options);
    ASSERT_TRUE(tolvo.Started());
    EXPECT_EQ(tolvo.Wait(10000), 64) << c.args.back();
    EXPECT_EQ(dir.Read(err), c.says + "\n");
  }
}

// The lowest pixel of the pit's yellow frame, which shows through a whole game and goes when
// the hall of fame takes the screen.
std::pair<int, int> PitFramePixel() {
  screen::fixtures::ScreenRig r;
  r.screen.DrawPit();
  for (int y = platform::kScreenHeight - 1; y >= 0; --y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (r.At(x, y) == screen::kYellow) {
        return {x, y};
      }
    }
  }
  return {-1, -1};
}

// From the menu: a game of Normal mode with its countdown, moves, turns, drops and a pause,
// then a block dropped at a time until the game is over, and a name typed into the hall of
// fame. False when the game does not end.
bool PlayToANewHiscore(const VirtualDisplay& x, const std::string& window) {
  OutputOn(x, {"xdotool", "key",  "Return", "sleep", "5",     "key",  "--delay", "150",
               "Left",    "Left", "Up",     "space", "Right", "Down", "p",       "sleep",
               "0.5",     "key",  "x",      "Right", "Down",  "Down", "space"});
  const PixelMapping map{GeometryOf(x, window), 2};
  const auto [fx, fy] = PitFramePixel();
  bool over = false;
  for (int drops = 0; drops < 100 && !over; ++drops) {
    OutputOn(x, {"xdotool", "key", "space"});
    for (int looks = 0; looks < 8 && !over; ++looks) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      over = ScreenPixel(x, map.X(fx), map.Y(fy)) != PaletteRgb(screen::kYellow);
    }
  }
  if (!over) {
    return false;
  }
  // The list is drawn and the keys typed for the game emptied away before the name is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  OutputOn(x, {"xdotool", "type", "--delay", "100", "Bob"});
  OutputOn(x, {"xdotool", "key", "Return"});
  return true;
}

// A game played in the window with --record to a new hiscore, then replayed in fresh copies
// of the data set: on the headless runner, which writes the same hiscore file and ends on the
// screen the window showed last; and in the window at the recorded pace, with keys typed that
// do not reach the game, to the same hiscore file; and once more in the window, ended by Esc.
// However the keys fall in time, the record holds what the game read, so the test does not
// hang on it.
TEST(TolvoWindow, AGameRecordedInTheWindowReplaysOnTheRunnerAndInTheWindow) {
  VirtualDisplay x;
  if (!x.Running()) {
    GTEST_SKIP() << "no X server for the window test: " << x.Problem();
  }
  TempDir played;
  TempDir replayed;
  TempDir rewatched;
  TempDir stopped;
  for (const TempDir* dir : {&played, &replayed, &rewatched, &stopped}) {
    for (const assets::AssetFile& file : assets::AssetFiles()) {
      dir->Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    }
  }
  const std::string record = played.Path("game.rec");
  ChildProcess::Options options;
  options.environment = WindowEnvironment(x);
  std::optional<int> status;
  std::vector<unsigned long> lastFrame;
  {
    testing_support::CurrentDirectory here(played.path());
    ChildProcess tolvo({TOLVO, "--record", record}, options);
    ASSERT_TRUE(tolvo.Started());
    const std::string window = FocusedWindow(x, "tolvo");
    ASSERT_FALSE(window.empty()) << "no window";
    ASSERT_TRUE(MenuShows(x, window)) << "no menu after 30 seconds";
    ASSERT_TRUE(PlayToANewHiscore(x, window)) << "the game does not end";
    ASSERT_TRUE(MenuShows(x, window)) << "no menu after the hall of fame";
    lastFrame = ShownScreen(x, PixelMapping{GeometryOf(x, window), 2});
    status = EndFromTheMenu(x, tolvo);
  }
  ASSERT_EQ(status, 0);
  ASSERT_EQ(played.Read("game.rec").rfind("tolvo-record 1 tolvo\n", 0), 0u);
  const std::string hiscores = played.Read("Tolvo.Scr");
  ASSERT_EQ(hiscores.size(), 960u);
  // Record 16 is the Normal table's best entry: the name typed (after any drop that came too
  // late for the game).
  EXPECT_NE(hiscores.substr(320, 16).find("Bob"), std::string::npos);

  {
    testing_support::CurrentDirectory here(replayed.path());
    EXPECT_EQ(
        testing_support::RunToEnd(
            {HEADLESS, "--replay", record, "--screen", replayed.Path("end.png"), "tolvo"}, 60000),
        0);
  }
  EXPECT_EQ(replayed.Read("Tolvo.Scr"), hiscores);
  const std::vector<std::uint8_t> end = testing_support::ReadScreenPng(replayed.Path("end.png"));
  ASSERT_EQ(end.size(), lastFrame.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < end.size(); ++i) {
    differ += PaletteRgb(end[i]) != lastFrame[i] ? 1 : 0;
  }
  EXPECT_EQ(differ, 0u) << "pixels of the runner's last screen unlike the window's last frame";

  {
    testing_support::CurrentDirectory here(rewatched.path());
    ChildProcess tolvo({TOLVO, "--replay", record}, options);
    ASSERT_TRUE(tolvo.Started());
    const std::string window = FocusedWindow(x, "tolvo");
    ASSERT_FALSE(window.empty()) << "no window";
    // Keys for the title, the menu and the game, which the replay must not pass on. (The
    // replay's menu may show too briefly to be seen: the recorded one was left at once.)
    OutputOn(x, {"xdotool", "key", "--delay", "200", "Down", "Down", "Return", "Left", "space"});
    std::this_thread::sleep_for(std::chrono::milliseconds(8000));
    OutputOn(x, {"xdotool", "key", "--delay", "200", "Right", "Up", "space", "p"});
    EXPECT_EQ(tolvo.Wait(120000), 0);
  }
  EXPECT_EQ(rewatched.Read("Tolvo.Scr"), hiscores);

  {
    testing_support::CurrentDirectory here(stopped.path());
    ChildProcess tolvo({TOLVO, "--replay", record}, options);
    ASSERT_TRUE(tolvo.Started());
    const std::string window = FocusedWindow(x, "tolvo");
    ASSERT_FALSE(window.empty()) << "no window";
    // During the title, which stays for seven seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    OutputOn(x, {"xdotool", "key", "Escape"});
    // At once, not when the record's game is over.
    EXPECT_EQ(tolvo.Wait(3000), 0);
  }
  EXPECT_EQ(stopped.Read("Tolvo.Scr").size(), 960u) << "made at the start";
  EXPECT_NE(stopped.Read("Tolvo.Scr"), hiscores) << "the replay's game goes no further";
}

}  // namespace
