#pragma once

// What the benchmarks of the real window share: their settings, the X screen looked at and
// typed into as a player would, the processor time and wake-ups of a running program, and the
// screen pixels that tell the game's moments apart.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace bench {

// TOLVO_BENCH_SECONDS: how long each moment is measured (5 unless told).
double MeasureSeconds();
// TOLVO_BENCH_RUNS: how many runs of each measurement, the median reported (3 unless told).
int Runs();
// An integer from the environment, or `fallback` when unset or not a positive number.
int EnvCount(const char* name, int fallback);

std::int64_t NowNs();
void SleepMs(double ms);

double Median(std::vector<double> values);
// The nearest-rank percentile `p` (0..100); 0 for no values.
double Percentile(std::vector<double> values, double p);
// "1.23" with `decimals` places.
std::string Fixed(double value, int decimals);
// `figure` with its goal beside it, "FIGURE (goal <= GOAL UNIT) met" or "... MISSED".
std::string AgainstGoal(const std::string& figure, double value, double goal,
                        const std::string& unit);
// Why a benchmark has no figure: "skipped, ..." as it stands, anything else as not measured.
std::string NoFigure(const std::string& problem);
// Xlib from more than one thread; before any other Xlib call of the process.
void UseXFromThreads();

// A window on an X server seen through a connection of our own: its pixels as the server holds
// them and keys sent through the server's XTEST extension, so they reach the program as a
// player's do. No window manager runs, so a program's window is a top-level window of the
// root, centred by SDL.
class XScreen {
 public:
  explicit XScreen(const std::string& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Open() const;
  // Whether keys can be sent (the server has XTEST).
  bool CanType() const;

  // The largest viewable top-level window, if any, with the scale it shows the screen at.
  struct Window {
    unsigned long id = 0;
    testing_support::PixelMapping map;
  };
  std::optional<Window> FindWindow();
  // Waits up to `timeoutMs` for a window, looking every 10 ms.
  std::optional<Window> WaitForWindow(int timeoutMs);
  // Waits up to `timeoutMs` until no window shows (the last program's has gone).
  bool WaitForNoWindow(int timeoutMs);
  // Gives the window the keyboard focus.
  void Focus(const Window& window);

  // The screen pixel (x, y) as 0xRRGGBB; 0xFFFFFFFF when it cannot be read.
  unsigned long Pixel(int x, int y);
  // Whether the window shows colour `rgb` at logical pixel (lx, ly).
  bool Shows(const Window& window, int lx, int ly, unsigned long rgb);
  // Waits up to `timeoutMs`, looking every `everyMs`, until the window shows (or, with
  // `shown` false, no longer shows) `rgb` at logical pixel (lx, ly).
  bool WaitFor(const Window& window, int lx, int ly, unsigned long rgb, bool shown, int timeoutMs,
               int everyMs = 20);

  // Presses and releases the key of an X key name ("Down", "Return", "p", "Escape").
  bool Key(const std::string& name);

 private:
  struct Connection;
  std::unique_ptr<Connection> c_;
};

// Processor time and wake-ups (voluntary and involuntary context switches) of all the threads of
// a running process, from /proc. Threads are looked at whenever Sample() is called: a thread
// that ends between two looks loses what it did since the last.
class ProcessMeter {
 public:
  explicit ProcessMeter(pid_t pid);
  void Sample();
  // Since construction, summed over the threads.
  double CpuSeconds() const;
  std::int64_t Switches() const;
  // Whether the process's threads could be read at all.
  bool Readable() const { return readable_; }

 private:
  struct Counts {
    std::int64_t cpuNs = 0;
    std::int64_t switches = 0;
  };
  std::optional<Counts> ReadTask(const std::string& tid) const;

  pid_t pid_;
  bool readable_ = false;
  struct Task {
    Counts first;
    Counts last;
  };
  std::vector<std::pair<std::string, Task>> tasks_;
  bool started_ = false;
};

// What a program used over a stretch of time.
struct Usage {
  double seconds = 0;
  double cpuPercent = 0;  // of one core
  double wakeupsPerSecond = 0;
};
// Measures process `pid` for `seconds`, looking at its threads every 100 ms; nullopt when its
// threads cannot be read (or it ended).
std::optional<Usage> Measure(pid_t pid, double seconds);

// The process's peak resident memory (VmHWM) in MB; nullopt when it cannot be read.
std::optional<double> PeakMemoryMb(pid_t pid);

// A fresh copy of the game's data set, as the build makes it, and a file beside it for the
// standard error of the programs run there.
class DataSet {
 public:
  DataSet();
  const std::string& Dir() const { return dir_.path(); }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  std::string ErrorFile() const { return errors_.Path("stderr"); }
  // The last line written there, apart from SDL's notes about its sound driver.
  std::string LastError() const;

 private:
  testing_support::TempDir dir_;
  testing_support::TempDir errors_;
};

// The environment of a program in a real window on `display`, run in `data`: the sound going
// nowhere through SDL's disk driver (at a real device's pace), the renderer SDL's own choice.
testing_support::ChildProcess::Options ProgramOptions(const std::string& display,
                                                      const DataSet& data);
// The same for this process.
void UseWindowEnvironment(const std::string& display);

// From starting a game to a block falling on its own: the countdown takes a little over five
// seconds; the first block then falls for seven.
inline constexpr double kCountdownMs = 7000;

// A logical screen pixel and the colour (0xRRGGBB) it has at a moment of the game.
struct Marker {
  int x = -1;
  int y = -1;
  unsigned long rgb = 0;
  bool Valid() const { return x >= 0; }
};
// A pixel of the title picture, well inside the title zone where no stone can cover it.
Marker TitleMarker();
// A pixel of the frame around "Play New Game", shown with the main menu.
Marker MenuFrameMarker();
// A pixel of the pit's border, shown in the menu and in a game, cleared by the pause screen.
Marker PitMarker();

}  // namespace bench
