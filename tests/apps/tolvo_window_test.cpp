// The game program itself in a real window on a virtual X server, started in a directory of
// the data files as `make play` starts it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/hiscore_screens.h"
#include "game/keyboard.h"
#include "game/screen_rig.h"
#include "halloffame/hiscore.h"
#include "mkassets/asset_files.h"
#include "mkicons/icon.h"
#include "platform/headless/runner.h"
#include "platform/replay/replay_backends.h"
#include "platform/replay/replay_file.h"
#include "support/child_process.h"
#include "support/headless_platform.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
// After the test framework, whose names the X headers' macros would otherwise replace.
#include "support/x_screen.h"

namespace {

using testing_support::ChildProcess;
using testing_support::FocusedWindow;
using testing_support::GeometryOf;
using testing_support::LinesUntilTheEnd;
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
  game::fixtures::ScreenRig r;
  r.screen.HighlightItem(0);
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (r.At(x, y) == game::kYellow) {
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
    if (ScreenPixel(x, map.X(fx), map.Y(fy)) == PaletteRgb(game::kYellow)) {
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

// The icon the window `window` gives the desktop (_NET_WM_ICON): its size and its pixels as
// 0xAARRGGBB, row by row; empty when it has none.
struct ShownIcon {
  unsigned long width = 0, height = 0;
  std::vector<unsigned long> pixels;
};
ShownIcon IconOf(const VirtualDisplay& x, const std::string& window) {
  ShownIcon icon;
  Display* display = XOpenDisplay(x.Name().c_str());
  if (display == nullptr) {
    return icon;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, std::stoul(window), name, 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count >= 2) {
    // Format 32 comes as longs, whatever their size, sign-extended where they are wider.
    const long* values = reinterpret_cast<const long*>(data);
    auto value = [&](unsigned long i) {
      return static_cast<unsigned long>(values[i]) & 0xFFFFFFFFul;
    };
    icon.width = value(0);
    icon.height = value(1);
    for (unsigned long i = 2; i < count; ++i) {
      icon.pixels.push_back(value(i));
    }
  }
  if (data != nullptr) {
    XFree(data);
  }
  XCloseDisplay(display);
  return icon;
}

TEST(TolvoWindow, OpensWithTheTitleThenTheMenuAndEscEndsTheGame) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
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

  // The window shows the icon of the desktop entry, at its window size, pixel for pixel.
  const platform::headless::RgbaImage drawn = icons::Scaled(icons::Art(), icons::kWindowIconSize);
  std::vector<unsigned long> expected;
  for (std::size_t i = 0; i < drawn.pixels.size(); i += 4) {
    const std::uint8_t* p = &drawn.pixels[i];
    expected.push_back(static_cast<unsigned long>(p[3]) << 24 |
                       static_cast<unsigned long>(p[0]) << 16 |
                       static_cast<unsigned long>(p[1]) << 8 | p[2]);
  }
  const ShownIcon icon = IconOf(x, window);
  EXPECT_EQ(icon.width, static_cast<unsigned long>(drawn.width));
  EXPECT_EQ(icon.height, static_cast<unsigned long>(drawn.height));
  EXPECT_TRUE(icon.pixels == expected) << "the window's icon is not the drawn one";

  ASSERT_TRUE(MenuShows(x, window)) << "no menu after 30 seconds";
  EXPECT_EQ(EndFromTheMenu(x, tolvo), 0);
  EXPECT_EQ(dir.Read("Tolvo.Scr").size(), 960u) << "the hiscore file is made at the start";
}

// What the game refuses to record to or replay from, or to scale by, said on standard error
// before any window opens: a faulty command line (64), or a record that does not open for
// writing (74).
TEST(TolvoCommandLine, RefusesARecordItCannotWriteOrReplay) {
  TempDir dir;
  dir.Write("Tolvo.p1", std::string(100, 'x'));
  dir.Write("edit.rec", "tolvo-record 1 picedit Tolvo.p1\nend 0\n");
  const std::string missing = dir.Path("missing.rec");
  const std::string fifo = dir.Path("game.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string nowhere = dir.Path("missing/game.rec");
  const std::string kUsage = "usage: tolvo [--scale fill|integer] [--record FILE | --replay FILE]";
  const struct {
    std::vector<std::string> args;
    std::string says;
    int status = 64;
  } cases[] = {
      {{"--replay"}, kUsage},
      {{"--record", "a", "b"}, kUsage},
      {{"--scale", "integer", "--replay"}, kUsage},
      {{"--scale"}, "tolvo: --scale takes fill or integer"},
      {{"--scale", "sharp"}, "tolvo: --scale takes fill or integer"},
      {{"--scale=Integer", "--record", dir.Path("game.rec")},
       "tolvo: --scale takes fill or integer"},
      {{"--record", ""}, "tolvo: --record takes a file name"},
      {{"--record", dir.path()},
       "tolvo: cannot write the record " + dir.path() + ": not a regular file"},
      // Refused before its open, which would wait for a reader.
      {{"--record", fifo}, "tolvo: cannot write the record " + fifo + ": not a regular file"},
      {{"--record", nowhere},
       "tolvo: cannot write the record " + nowhere + ": No such file or directory",
       74},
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
    EXPECT_EQ(tolvo.Wait(10000), c.status) << c.args.back();
    EXPECT_EQ(dir.Read(err), c.says + "\n");
  }
}

// Starts tolvo with `args` in a child whose files may grow to `limitBytes` only, with the
// signal of a write past that ignored, so that such a write fails (EFBIG) as on a full disk.
// Its standard error is the child's extra pipe.
ChildProcess LimitedTolvo(const std::vector<std::string>& args, const VirtualDisplay& x,
                          rlim_t limitBytes) {
  std::vector<std::string> argv{TOLVO};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = WindowEnvironment(x);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    if (std::none_of(env.begin(), env.end(), [&](const std::string& set) {
          return set.starts_with(std::string(name) + "=");
        })) {
      env.emplace_back(entry);
    }
  }
  const auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) {
      p.push_back(s.data());
    }
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> argp = pointers(argv);
  std::vector<char*> envp = pointers(env);
  ChildProcess::Options options;
  options.extraOutputFd = STDERR_FILENO;
  return ChildProcess(
      [&] {
        const rlimit limit{limitBytes, limitBytes};
        if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
          return child_process::kCannotSetUp;
        }
        execve(argp[0], argp.data(), envp.data());
        return child_process::kCannotExec;
      },
      options);
}

// A record that stops being writable (here past the file size limit) is said at once, while
// the game plays on; ended from its menu, the game ends with 74, the record said only once.
TEST(TolvoWindow, ARecordThatStopsBeingWritableIsSaidAndTheGameEndsWith74) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  TempDir dir;
  for (const assets::AssetFile& file : assets::AssetFiles()) {
    dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
  testing_support::CurrentDirectory here(dir.path());
  {
    // The hiscore file is there already: made at the start, it would not fit the limit.
    testing_support::HeadlessPlatform p;
    halloffame::HiscoreTables tables;
    halloffame::HiscoreFile made(p.platform, tables);
  }
  const std::string record = dir.Path("game.rec");
  // The record's first lines fit; its first entry of an open does not.
  ChildProcess tolvo = LimitedTolvo({"--record", record}, x, 40);
  ASSERT_TRUE(tolvo.Started()) << tolvo.Problem();
  const std::string window = FocusedWindow(x, "tolvo");
  ASSERT_FALSE(window.empty()) << "no window";
  ASSERT_TRUE(MenuShows(x, window)) << "no menu after 30 seconds";
  EXPECT_EQ(tolvo.ReadExtraLine(20000),
            "tolvo: cannot write the record " + record + ": File too large");
  EXPECT_EQ(EndFromTheMenu(x, tolvo), 74);
  for (const std::string& line : LinesUntilTheEnd(tolvo, true)) {
    EXPECT_EQ(line.find("cannot write the record"), std::string::npos) << "said again";
  }
  EXPECT_EQ(dir.Read("game.rec").rfind("tolvo-record 1 tolvo\nreal-clock\n", 0), 0u);
}

// The lowest pixel of the pit's yellow frame, which shows through a whole game and goes when
// the hall of fame takes the screen.
std::pair<int, int> PitFramePixel() {
  game::fixtures::ScreenRig r;
  r.screen.DrawPit();
  for (int y = platform::kScreenHeight - 1; y >= 0; --y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (r.At(x, y) == game::kYellow) {
        return {x, y};
      }
    }
  }
  return {-1, -1};
}

// A pixel of the cursor under the name's first letter, which shows once the game asks for the
// name of a first score (the best of an empty table): yellow then, and on nothing yellow before.
std::pair<int, int> NameCursorPixel() {
  game::fixtures::ScreenRig r;
  game::Keyboard keyboard(r.t.platform.keyboard);
  halloffame::HiscoreTable table;
  // With no key to read, the run ends where the entry waits for the name.
  r.t.Run([&] { game::EnterScore(r.screen, keyboard, table, game::rules::PlayMode::kNormal); });
  const platform::Framebuffer asking = r.frame();
  r.screen.HideCursor();
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (asking.At(x, y) == game::kYellow && r.At(x, y) != game::kYellow) {
        return {x, y};
      }
    }
  }
  return {-1, -1};
}

// Looks at the window until `done` or until it has shown the same for a good while (the game
// stands still): whether `done`. The game's blocks fall twice a second, so a busy machine only
// makes the wait longer.
template <typename Done>
bool ShowsUntil(const VirtualDisplay& x, const PixelMapping& map, Done done) {
  std::vector<unsigned long> last = ShownScreen(x, map);
  for (int still = 0; still < 600; ++still) {
    if (done(last)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<unsigned long> shown = ShownScreen(x, map);
    if (shown != last) {
      still = 0;
      last = std::move(shown);
    }
  }
  return false;
}

// From the menu: a game of Normal mode with its countdown, moves, turns, drops and a pause,
// then a block dropped at a time, each once the window shows that the game went on, until the
// hall of fame takes the screen, and a name typed once it is asked for. False when the game
// stands still before.
bool PlayToANewHiscore(const VirtualDisplay& x, const std::string& window) {
  OutputOn(x, {"xdotool", "key",  "Return", "sleep", "5",     "key",  "--delay", "150",
               "Left",    "Left", "Up",     "space", "Right", "Down", "p",       "sleep",
               "0.5",     "key",  "x",      "Right", "Down",  "Down", "space"});
  const PixelMapping map{GeometryOf(x, window), 2};
  const std::pair<int, int> pitFrame = PitFramePixel();
  const std::pair<int, int> cursor = NameCursorPixel();
  if (pitFrame.first < 0 || cursor.first < 0) {
    return false;
  }
  const auto at = [](const std::vector<unsigned long>& shown, std::pair<int, int> pixel) {
    return shown.empty() ? 0xFFFFFFFFul
                         : shown[static_cast<std::size_t>(pixel.second * platform::kScreenWidth +
                                                          pixel.first)];
  };
  const auto over = [&](const std::vector<unsigned long>& shown) {
    return at(shown, pitFrame) != PaletteRgb(game::kYellow);
  };
  bool ended = false;
  while (!ended) {
    const std::vector<unsigned long> before = ShownScreen(x, map);
    ended = over(before);
    if (!ended) {
      // The drop shows, or a fall of the block when the Space came too late for it (read by
      // the next block then).
      OutputOn(x, {"xdotool", "key", "space"});
      if (!ShowsUntil(x, map,
                      [&](const std::vector<unsigned long>& shown) { return shown != before; })) {
        return false;
      }
    }
  }
  // The keys typed for the game are emptied away once the list is drawn and the cursor shows.
  if (!ShowsUntil(x, map, [&](const std::vector<unsigned long>& shown) {
        return over(shown) && at(shown, cursor) == PaletteRgb(game::kYellow);
      })) {
    return false;
  }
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
  SKIP_WITHOUT_X_SERVER(x);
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
    ASSERT_TRUE(PlayToANewHiscore(x, window)) << "the game stands still before its end";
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
    // At once: it ends on the title, before the pit's frame (the menu's and the game's) shows.
    const PixelMapping map{GeometryOf(x, window), 2};
    const auto [fx, fy] = PitFramePixel();
    std::optional<int> ended;
    bool pit = false;
    while (!ended && !pit) {
      ended = tolvo.Wait(50);
      pit = !ended && ScreenPixel(x, map.X(fx), map.Y(fy)) == PaletteRgb(game::kYellow);
    }
    EXPECT_FALSE(pit) << "the replay went on past the title";
    EXPECT_EQ(ended ? ended : tolvo.Wait(20000), 0);
  }
  EXPECT_EQ(stopped.Read("Tolvo.Scr").size(), 960u) << "made at the start";
  EXPECT_NE(stopped.Read("Tolvo.Scr"), hiscores) << "the replay's game goes no further";
}

// ---- The pace of the falls, as a record of a game shows it

// The pit's cells in Normal mode, column after column from the top, as the screen places them.
struct PitCells {
  int rows = 0;
  int blockLength = 0;
  std::vector<int> entry;  // the cells a new block takes
  std::vector<game::Position> corners;
};

const PitCells& NormalPit() {
  static const PitCells pit = [] {
    game::fixtures::ScreenRig r(game::rules::PlayMode::kNormal);
    PitCells p;
    p.rows = r.settings.rows;
    p.blockLength = r.settings.blockLength;
    const int entryColumn = r.settings.columns / 2 + 1;
    for (int column = 1; column <= r.settings.columns; ++column) {
      for (int row = 1; row <= p.rows; ++row) {
        if (column == entryColumn && row <= p.blockLength) {
          p.entry.push_back(static_cast<int>(p.corners.size()));
        }
        game::rules::Cell cell;
        cell.column = static_cast<std::int16_t>(column);
        cell.row = static_cast<std::int16_t>(row);
        p.corners.push_back(r.screen.CellToScreen(cell));
      }
    }
    return p;
  }();
  return pit;
}

// Which cells of the pit hold a stone: those whose inside is not all black. `black(x, y)`
// tells of a pixel of the screen.
template <typename Black>
std::vector<bool> StonesIn(Black black) {
  std::vector<bool> stones;
  for (const game::Position& at : NormalPit().corners) {
    bool stone = false;
    for (int y = at.y + 1; y < at.y + game::kCellSize && !stone; ++y) {
      for (int x = at.x + 1; x < at.x + game::kCellSize && !stone; ++x) {
        stone = !black(x, y);
      }
    }
    stones.push_back(stone);
  }
  return stones;
}

bool BlockAtTheEntry(const std::vector<bool>& stones) {
  const std::vector<int>& entry = NormalPit().entry;
  return std::all_of(entry.begin(), entry.end(),
                     [&](int i) { return stones[static_cast<std::size_t>(i)]; });
}

// A change of the pit between two clock readings: a block that came in at the top, a block that
// fell one row, or anything else (a drop, which the game follows with a reading before the next
// block comes; a removal; the block taken away at Esc).
struct PitChange {
  enum Kind { kEntry, kFall, kOther };
  Kind kind = kOther;
  bool stonesWent = false;  // with an entry: a removal came just before it
};

PitChange ChangeOf(const std::vector<bool>& before, const std::vector<bool>& after) {
  std::vector<int> emptied;
  std::vector<int> filled;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) {
      (after[i] ? filled : emptied).push_back(static_cast<int>(i));
    }
  }
  const PitCells& pit = NormalPit();
  if (emptied.size() == 1 && filled.size() == 1 && emptied[0] / pit.rows == filled[0] / pit.rows &&
      filled[0] == emptied[0] + pit.blockLength) {
    return {PitChange::kFall};
  }
  return {BlockAtTheEntry(after) ? PitChange::kEntry : PitChange::kOther, !emptied.empty()};
}

// A replayed game watched at every reading of the clock: when the pit shows something other than
// at the reading before, it changed between those two readings.
class PitWatch {
 public:
  struct Seen {
    PitChange change;
    std::uint32_t before = 0;   // hundredths of the day of the reading before the change
    std::uint32_t after = 0;    // and of the one after it
    bool spaceBefore = false;   // a Space came since the last entry or fall
    std::uint32_t spaceAt = 0;  // the last reading before the Space was read
    // The reading before `before` came past the hundredth the timer had said it was due: the
    // machine woke late (a busy machine), not the pace.
    bool late = false;
  };

  explicit PitWatch(const platform::Backend& inner)
      : display_(*this, inner.display),
        keys_(*this, inner.keys),
        clock_(*this, inner.clock),
        backend_{display_, keys_, inner.speaker, clock_, inner.files, inner.text, inner.title} {}

  const platform::Backend& backend() const { return backend_; }
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  class Display : public platform::Display {
   public:
    Display(PitWatch& w, platform::Display& inner) : w_(w), inner_(inner) {}
    bool Open(platform::Framebuffer& frame) override {
      w_.frame_ = &frame;
      return inner_.Open(frame);
    }
    void Close() override {
      w_.frame_ = nullptr;
      inner_.Close();
    }
    void PaceFrame() override { inner_.PaceFrame(); }

   private:
    PitWatch& w_;
    platform::Display& inner_;
  };

  class Keys : public platform::KeySource {
   public:
    Keys(PitWatch& w, platform::KeySource& inner) : w_(w), inner_(inner) {}
    void Poll(platform::KeyBuffer& buffer) override {
      const std::size_t before = buffer.Size();
      inner_.Poll(buffer);
      platform::KeyBuffer arrived = buffer;
      for (std::size_t i = 0; !arrived.Empty(); ++i) {
        const platform::KeyStroke key = arrived.Pop();
        if (i >= before && key == platform::KeyStroke::Char(' ')) {
          w_.space_ = true;
          w_.spaceAt_ = w_.lastReading_;
        }
      }
    }
    void Wait(platform::KeyBuffer& buffer) override { inner_.Wait(buffer); }
    void WaitForInput(platform::KeyBuffer& buffer, platform::PointerQueue& pointer) override {
      inner_.WaitForInput(buffer, pointer);
    }

   private:
    PitWatch& w_;
    platform::KeySource& inner_;
  };

  class Clock : public platform::Clock {
   public:
    Clock(PitWatch& w, platform::Clock& inner) : w_(w), inner_(inner) {}
    platform::TimeOfDay GetTime() override {
      const std::optional<PitChange> change = w_.Look();
      return Read(inner_.GetTime(), false, change);
    }
    platform::TimeOfDay GetTimeWhenDue(const platform::TimeOfDay& last,
                                       std::uint32_t hundredths) override {
      const std::optional<PitChange> change = w_.Look();
      const platform::TimeOfDay t = inner_.GetTimeWhenDue(last, hundredths);
      // Past the hundredth it was asked for, and not early (a key ends such a wait early).
      constexpr std::uint32_t kDay = 24 * 360'000;
      const std::uint32_t due =
          platform::HundredthsOfDay(platform::AddHundredths(last, hundredths));
      const std::uint32_t past = (platform::HundredthsOfDay(t) + kDay - due) % kDay;
      return Read(t, past > 0 && past < kDay / 2, change);
    }

   private:
    platform::TimeOfDay Read(const platform::TimeOfDay& t, bool late,
                             std::optional<PitChange> change) {
      const std::uint32_t now = platform::HundredthsOfDay(t);
      if (change) {
        w_.seen_.push_back({*change, w_.lastReading_, now, w_.space_, w_.spaceAt_, w_.lateBefore_});
        w_.space_ = w_.space_ && change->kind == PitChange::kOther;
      }
      w_.lastReading_ = now;
      w_.lateBefore_ = w_.lateLast_;
      w_.lateLast_ = late;
      return t;
    }
    PitWatch& w_;
    platform::Clock& inner_;
  };

  // The change since the last look, if the pit changed.
  std::optional<PitChange> Look() {
    if (frame_ == nullptr || frame_->version == lastVersion_) {
      return std::nullopt;
    }
    lastVersion_ = frame_->version;
    std::vector<bool> stones = StonesIn([this](int x, int y) { return frame_->At(x, y) == 0; });
    if (stones == stones_) {
      return std::nullopt;
    }
    const PitChange change = ChangeOf(stones_, stones);
    stones_ = std::move(stones);
    return change;
  }

  Display display_;
  Keys keys_;
  Clock clock_;
  platform::Backend backend_;
  const platform::Framebuffer* frame_ = nullptr;
  std::uint64_t lastVersion_ = 0;
  std::vector<bool> stones_ = std::vector<bool>(NormalPit().corners.size(), false);
  std::uint32_t lastReading_ = 0;
  bool lateLast_ = false;    // the last reading came late
  bool lateBefore_ = false;  // the one before it did
  bool space_ = false;
  std::uint32_t spaceAt_ = 0;
  std::vector<Seen> seen_;
};

// One block's course in hundredths, from the readings either side of what the pit showed. The
// game draws a new block and then restarts its timer, with nothing between that waits: the
// reading before the entry is its moment and the reading after it the timer's start. A fall
// comes just after the timer restarted at the reading before it.
struct BlockFalls {
  bool afterDrop = false;
  // A removal's tune played between the reading before the entry and the entry.
  bool afterRemoval = false;
  std::uint32_t restartLag = 0;  // from the entry to the timer's start
  std::uint32_t dropLag = 0;     // after a drop, from the Space to the entry
  struct Fall {
    std::uint32_t hundredths;  // from the timer's start: the entry's, or the fall's before
    bool late;                 // its yes came after the hundredth it was due: the machine was busy
  };
  std::vector<Fall> falls;

  // From the entry to the first fall, when the entry's moment is known and the machine kept up.
  std::optional<std::uint32_t> FirstSinceEntry() const {
    if (afterRemoval || falls.empty() || falls.front().late) {
      return std::nullopt;
    }
    return restartLag + falls.front().hundredths;
  }
};

std::uint32_t Since(std::uint32_t from, std::uint32_t to) {
  constexpr std::uint32_t kDay = 24 * 360'000;
  return (to + kDay - from) % kDay;
}

// The blocks that fell, in the order they came.
std::vector<BlockFalls> BlocksOf(const std::vector<PitWatch::Seen>& seen) {
  std::vector<BlockFalls> blocks;
  std::optional<std::uint32_t> start;
  for (const PitWatch::Seen& s : seen) {
    switch (s.change.kind) {
      case PitChange::kEntry:
        blocks.push_back({s.spaceBefore,
                          s.change.stonesWent,
                          Since(s.before, s.after),
                          s.spaceBefore ? Since(s.spaceAt, s.before) : 0,
                          {}});
        start = s.after;
        break;
      case PitChange::kFall:
        if (start) {
          blocks.back().falls.push_back({Since(*start, s.before), s.late});
          start = s.before;
        }
        break;
      case PitChange::kOther:
        start.reset();
        break;
    }
  }
  std::erase_if(blocks, [](const BlockFalls& b) { return b.falls.empty(); });
  return blocks;
}

// The blocks' courses, for a failure's message.
std::string Listing(const std::vector<BlockFalls>& blocks) {
  std::ostringstream out;
  out << "\n  (hundredths from each block's entry to its timer's start, and from the timer's start"
         " to each fall)";
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const BlockFalls& b = blocks[i];
    out << "\n  block " << i + 1 << (b.afterDrop ? ", after a drop" : "")
        << (b.afterRemoval ? ", after a removal (its entry's moment unknown)" : "") << ": ";
    if (!b.afterRemoval) {
      if (b.afterDrop) {
        out << "came in " << b.dropLag << " after the Space; ";
      }
      out << "timer started " << b.restartLag << " after the entry; ";
    }
    out << "falls";
    for (const BlockFalls::Fall& f : b.falls) {
      out << " " << f.hundredths << (f.late ? " (late)" : "");
    }
  }
  return out.str();
}

// Replays a record of the game on the headless machine, in process and in a fresh copy of the
// data set, and answers the blocks the pit showed falling.
std::vector<BlockFalls> BlocksInRecord(const std::string& text) {
  platform::Record record;
  if (!platform::ParseRecord(text, record)) {
    ADD_FAILURE() << "not a record";
    return {};
  }
  TempDir dir;
  for (const assets::AssetFile& file : assets::AssetFiles()) {
    dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
  testing_support::CurrentDirectory here(dir.path());
  testing_support::HeadlessPlatform machine;
  const platform::Backend onMachine{machine.display, machine.keys, machine.speaker, machine.clock,
                                    machine.files,   machine.text, &machine.title};
  platform::ReplayPace pace;
  std::ostringstream err;
  platform::ReplayBackend replay(onMachine, record, pace, err, "", "tolvo");
  PitWatch watch(replay.backend());
  platform::Platform watched(watch.backend(), record.argument);
  const int status = game::RunTolvo(watched);
  EXPECT_TRUE(replay.Finish(status)) << err.str();
  return BlocksOf(watch.seen());
}

// A first fall whose entry's moment is known, of a block that came on its own or after a drop.
bool HasTimedEntry(const std::vector<BlockFalls>& blocks, bool afterDrop) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const BlockFalls& b) {
    return b.afterDrop == afterDrop && b.FirstSinceEntry().has_value();
  });
}

// Falls enough to tell the pace by, with entries of both kinds timed.
void ExpectEnoughFalls(const std::vector<BlockFalls>& blocks) {
  std::size_t falls = 0;
  for (const BlockFalls& b : blocks) {
    falls += b.falls.size();
  }
  EXPECT_GE(falls, 10u) << Listing(blocks);
  EXPECT_TRUE(HasTimedEntry(blocks, false)) << "no block on its own:" << Listing(blocks);
  EXPECT_TRUE(HasTimedEntry(blocks, true)) << "no block after a drop:" << Listing(blocks);
}

// In Normal mode at the start a block falls once more than 50 hundredths have passed since its
// timer started: where nothing holds the game up, at the 51st.
constexpr std::uint32_t kFallHundredths = 51;

// The keys of the games below, from the menu: Enter plays, the first block falls on its own for
// a while, then two are dropped with Space and each successor is left to fall, and Esc gives
// the game up.
constexpr int kFirstBlockMs = 3000;
constexpr int kAfterDropMs = 3000;

// The runner's clock moves only as the game reads it, so the same keys give the very pace the
// window must keep: the watch finds every fall at the interval, from the entry on.
TEST(TolvoRecordPace, OnTheRunnerBlocksFallExactlyAtTheirInterval) {
  TempDir dir;
  for (const assets::AssetFile& file : assets::AssetFiles()) {
    dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
  // The countdown takes up to seven seconds.
  const std::string after = "\nkey space\nwait " + std::to_string(kAfterDropMs);
  const std::string keys = dir.Write("keys.txt", "sync\nwait 250\nkey enter\nwait " +
                                                     std::to_string(7000 + kFirstBlockMs) + after +
                                                     after + "\nkey esc\nsync\nkey esc\n");
  {
    testing_support::CurrentDirectory here(dir.path());
    const std::vector<std::string> args = {"--keys", keys, "--record", dir.Path("game.rec"),
                                           "tolvo"};
    const std::vector<platform::headless::Program> programs = {{"tolvo", game::RunTolvo}};
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(platform::headless::RunHeadless(args, programs, out, err), 0) << err.str();
  }
  const std::vector<BlockFalls> blocks = BlocksInRecord(dir.Read("game.rec"));
  ExpectEnoughFalls(blocks);
  const bool exact = std::all_of(blocks.begin(), blocks.end(), [](const BlockFalls& b) {
    return b.FirstSinceEntry().value_or(kFallHundredths) == kFallHundredths && b.dropLag == 0 &&
           std::all_of(b.falls.begin(), b.falls.end(), [](const BlockFalls::Fall& f) {
             return f.hundredths == kFallHundredths && !f.late;
           });
  });
  EXPECT_TRUE(exact) << "not every fall " << kFallHundredths
                     << " hundredths on:" << Listing(blocks);
}

// Waits for the game's first block in the window's pit, empty until then.
bool BlockShows(const VirtualDisplay& x, const std::string& window) {
  const PixelMapping map{GeometryOf(x, window), 2};
  for (int tries = 0; tries < 600; ++tries) {
    const std::vector<unsigned long> shown = ShownScreen(x, map);
    if (!shown.empty()) {
      const std::vector<bool> stones = StonesIn([&](int px, int py) {
        return shown[static_cast<std::size_t>(py * platform::kScreenWidth + px)] == PaletteRgb(0);
      });
      if (std::find(stones.begin(), stones.end(), true) != stones.end()) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Plays the game of the keys above in the window with --record, in a fresh copy of the data set;
// the record, or empty when the game could not be played.
std::string RecordedWindowGame(const VirtualDisplay& x) {
  TempDir played;
  for (const assets::AssetFile& file : assets::AssetFiles()) {
    played.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
  ChildProcess::Options options;
  options.environment = WindowEnvironment(x);
  testing_support::CurrentDirectory here(played.path());
  ChildProcess tolvo({TOLVO, "--record", played.Path("game.rec")}, options);
  const std::string window = tolvo.Started() ? FocusedWindow(x, "tolvo") : "";
  if (window.empty() || !MenuShows(x, window)) {
    ADD_FAILURE() << "no window with the menu";
    return {};
  }
  OutputOn(x, {"xdotool", "key", "Return"});
  if (!BlockShows(x, window)) {
    ADD_FAILURE() << "no block 30 seconds after the game began";
    return {};
  }
  const auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  wait(kFirstBlockMs);
  OutputOn(x, {"xdotool", "key", "space"});
  wait(kAfterDropMs);
  OutputOn(x, {"xdotool", "key", "space"});
  wait(kAfterDropMs);
  OutputOn(x, {"xdotool", "key", "Escape"});
  if (!MenuShows(x, window) || EndFromTheMenu(x, tolvo) != 0) {
    ADD_FAILURE() << "the game did not end from the menu";
    return {};
  }
  return played.Read("game.rec");
}

// A game in the window, recorded, then replayed with the pit watched at every reading: the
// record holds each reading the game took, so the pace is judged from those, whatever the
// test's sleeps were. Every fall comes 51 hundredths after the timer's start, and a block's
// timer starts as it comes in, after a drop too, as in a game that reads the clock without
// sleeping. A fall whose yes came after the hundredth the timer named is the machine busy at
// that moment, which the record shows, and is left out; a hundredth more or less now and then
// is the clock ticking between two readings. A game whose dropped blocks both set off a removal,
// whose tune hides when the next block came, is played again.
TEST(TolvoWindow, BlocksFallAtTheirIntervalAndAfterADrop) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  std::vector<BlockFalls> blocks;
  for (int games = 0; games < 3 && !HasTimedEntry(blocks, true); ++games) {
    const std::string record = RecordedWindowGame(x);
    ASSERT_FALSE(record.empty());
    blocks = BlocksInRecord(record);
  }
  ExpectEnoughFalls(blocks);
  const auto off = [](std::uint32_t h) {
    return h + 1 < kFallHundredths || h > kFallHundredths + 1;
  };
  std::size_t falls = 0;
  std::size_t exact = 0;
  std::size_t offFalls = 0;
  std::size_t offEntries = 0;
  std::size_t lateEntries = 0;
  for (const BlockFalls& b : blocks) {
    for (const BlockFalls::Fall& f : b.falls) {
      if (f.late) {
        continue;
      }
      ++falls;
      exact += f.hundredths == kFallHundredths ? 1 : 0;
      offFalls += off(f.hundredths) ? 1 : 0;
    }
    const std::optional<std::uint32_t> first = b.FirstSinceEntry();
    offEntries += first && off(*first) ? 1 : 0;
    lateEntries += b.afterDrop && !b.afterRemoval && b.dropLag > 1 ? 1 : 0;
  }
  std::ostringstream wrong;
  if (lateEntries != 0) {
    wrong << "\n  blocks that came in more than a hundredth after the Space that dropped the one"
             " before: "
          << lateEntries;
  }
  if (offEntries != 0) {
    wrong << "\n  first falls more than a hundredth off " << kFallHundredths
          << " after their block came in: " << offEntries;
  }
  if (offFalls != 0) {
    wrong << "\n  falls more than a hundredth off " << kFallHundredths
          << " after the timer's start: " << offFalls;
  }
  if (falls < 5) {
    wrong << "\n  falls on time, to tell the pace by: " << falls << ", fewer than 5";
  }
  if (4 * exact < 3 * falls) {
    wrong << "\n  falls exactly " << kFallHundredths << " after the timer's start: " << exact
          << " of " << falls << ", fewer than three quarters";
  }
  EXPECT_TRUE(wrong.str().empty())
      << "the window's pace is not the game's:" << wrong.str() << Listing(blocks);
}

}  // namespace
