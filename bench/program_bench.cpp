// The real programs in a real window on a virtual X server, run as a player runs them, each in
// a fresh copy of the data set, keys sent through the X server:
// - processor time (% of one core) and wake-ups a second (context switches of all threads) at
//   the moments a program mostly waits: the title, the main menu, a game with its blocks falling
//   on their own, the pause screen's stars, and each editor waiting for a key;
// - the time from starting the game to its first title frame in the X server;
// - the game's peak resident memory once the title has shown and a game has started.
// TOLVO_BENCH_SECONDS (5) sets each measurement's length, TOLVO_BENCH_RUNS (3) how many runs
// the median is taken of, TOLVO_BENCH_START_RUNS (10) the runs of the start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "window_support.h"

namespace {

using bench::AgainstGoal;
using bench::Fixed;
using bench::Marker;
using bench::Usage;
using bench::XScreen;
using testing_support::ChildProcess;
using testing_support::CurrentDirectory;
using testing_support::VirtualDisplay;

// Room left in the title's seven seconds: the measurement starts a little after the title
// shows and ends before the menu replaces it.
constexpr double kTitleSettleMs = 300;
constexpr double kLongestTitleSeconds = 6.0;
// A moment is measured after this, once its screen shows.
constexpr double kSettleMs = 1000;
// A game is measured once its blocks fall and the sound device of the countdown's last tune
// has been let go (two seconds after it).
constexpr double kGameSettleMs = bench::kCountdownMs + 2000;

std::string Values(const std::vector<double>& values, int decimals) {
  std::string text;
  for (double v : values) {
    if (!text.empty()) {
      text += ' ';
    }
    text += Fixed(v, decimals);
  }
  return text;
}

// What went wrong, with the last thing the program said on its standard error.
std::string Why(const std::string& what, const bench::DataSet& data) {
  const std::string said = data.LastError();
  return said.empty() ? what : what + " (the program said: " + said + ")";
}

// Reports the median of the runs against the goals; `wakeupGoal` 0 for none.
void ReportUsage(benchmark::State& state, const std::vector<Usage>& runs, double cpuGoal,
                 double wakeupGoal, const std::string& problem) {
  if (runs.empty()) {
    state.SkipWithError(bench::NoFigure(problem).c_str());
    return;
  }
  std::vector<double> cpu, wakeups, seconds;
  for (const Usage& u : runs) {
    cpu.push_back(u.cpuPercent);
    wakeups.push_back(u.wakeupsPerSecond);
    seconds.push_back(u.seconds);
  }
  const double c = bench::Median(cpu);
  const double w = bench::Median(wakeups);
  state.SetIterationTime(bench::Median(seconds));
  state.counters["cpu_percent"] = c;
  state.counters["wakeups_per_s"] = w;
  const std::string cpuText = "cpu " + Fixed(c, 2) + "% of a core";
  std::string label = (cpuGoal > 0 ? AgainstGoal(cpuText, c, cpuGoal, "%") : cpuText) + ", ";
  label += wakeupGoal > 0 ? AgainstGoal(Fixed(w, 0) + " wake-ups/s", w, wakeupGoal, "")
                          : Fixed(w, 0) + " wake-ups/s";
  label += "; median of " + std::to_string(runs.size()) + " runs of " +
           Fixed(bench::Median(seconds), 1) + " s: cpu% " + Values(cpu, 2) + ", wake-ups/s " +
           Values(wakeups, 0);
  if (!problem.empty()) {
    label += "; " + problem;
  }
  state.SetLabel(label);
}

// Why the window benchmarks cannot run here, or empty.
std::string Unavailable(const VirtualDisplay& x, XScreen& screen) {
  if (!x.Running()) {
    return "skipped, no X server: " + x.Problem();
  }
  if (!screen.Open()) {
    return "skipped, the X server cannot be reached";
  }
  if (!screen.CanType()) {
    return "skipped, the X server has no XTEST extension to send keys";
  }
  return {};
}

// ---- The game, from its title to the pause screen ----------------------------------------------

struct Session {
  std::optional<Usage> title, menu, game, pause;
  std::optional<double> peakMb;
};

struct Sessions {
  std::vector<Session> runs;
  std::string problem;  // what went wrong in a run, if anything did
};

// One run of the game through its moments, measuring each; stops at the first that does not
// come (and says why in `problem`).
Session RunGame(const VirtualDisplay& x, XScreen& screen, std::string& problem) {
  static const Marker title = bench::TitleMarker();
  static const Marker frame = bench::MenuFrameMarker();
  static const Marker pit = bench::PitMarker();
  Session s;
  if (!title.Valid() || !frame.Valid() || !pit.Valid()) {
    problem = "no screen pixel to tell the moments apart";
    return s;
  }
  // The last run's window must not be mistaken for this one's.
  screen.WaitForNoWindow(2000);
  bench::DataSet data;
  CurrentDirectory here(data.Dir());
  ChildProcess tolvo({TOLVO}, bench::ProgramOptions(x.Name(), data));
  if (!tolvo.Started()) {
    problem = Why("the game did not start", data);
    return s;
  }
  std::optional<XScreen::Window> window = screen.WaitForWindow(20000);
  if (!window || !screen.WaitFor(*window, title.x, title.y, title.rgb, true, 10000)) {
    problem = Why(window ? "no title" : "no window", data);
    return s;
  }
  // SDL may have made the window anew for its renderer: the one showing the title is the one.
  window = screen.FindWindow();
  if (!window) {
    problem = Why("the window went", data);
    return s;
  }
  screen.Focus(*window);
  const double seconds = bench::MeasureSeconds();
  const pid_t pid = tolvo.Pid();

  bench::SleepMs(kTitleSettleMs);
  std::optional<Usage> titleUsage = bench::Measure(pid, std::min(seconds, kLongestTitleSeconds));
  if (!screen.Shows(*window, title.x, title.y, title.rgb)) {
    problem = Why("the title went before its measurement ended", data);
    return s;
  }
  s.title = titleUsage;

  if (!screen.WaitFor(*window, frame.x, frame.y, frame.rgb, true, 20000)) {
    problem = Why("no main menu", data);
    return s;
  }
  bench::SleepMs(kSettleMs);
  s.menu = bench::Measure(pid, seconds);

  screen.Key("Return");
  if (!screen.WaitFor(*window, frame.x, frame.y, frame.rgb, false, 5000)) {
    problem = Why("no game started", data);
    return s;
  }
  bench::SleepMs(kGameSettleMs);
  std::optional<Usage> gameUsage = bench::Measure(pid, seconds);
  if (!screen.Shows(*window, pit.x, pit.y, pit.rgb) ||
      screen.Shows(*window, frame.x, frame.y, frame.rgb)) {
    problem = Why("the game ended before its measurement did", data);
    return s;
  }
  s.game = gameUsage;
  s.peakMb = bench::PeakMemoryMb(pid);

  screen.Key("p");
  if (!screen.WaitFor(*window, pit.x, pit.y, pit.rgb, false, 5000)) {
    problem = Why("no pause screen", data);
    return s;
  }
  bench::SleepMs(kSettleMs);
  s.pause = bench::Measure(pid, seconds);
  return s;
}

const Sessions& GameSessions() {
  static const Sessions sessions = [] {
    Sessions all;
    VirtualDisplay x;
    XScreen screen(x.Name());
    all.problem = Unavailable(x, screen);
    if (!all.problem.empty()) {
      return all;
    }
    for (int run = 0; run < bench::Runs(); ++run) {
      all.runs.push_back(RunGame(x, screen, all.problem));
    }
    return all;
  }();
  return sessions;
}

template <typename Field>
void ReportMoment(benchmark::State& state, Field field, double cpuGoal, double wakeupGoal) {
  for (auto _ : state) {
    const Sessions& sessions = GameSessions();
    std::vector<Usage> runs;
    for (const Session& s : sessions.runs) {
      if (const std::optional<Usage>& u = s.*field) {
        runs.push_back(*u);
      }
    }
    ReportUsage(state, runs, cpuGoal, wakeupGoal, sessions.problem);
  }
}

void TolvoTitle(benchmark::State& state) {
  ReportMoment(state, &Session::title, 0.5, 0);
}
void TolvoMainMenu(benchmark::State& state) {
  ReportMoment(state, &Session::menu, 0.2, 0);
}
void TolvoGameFalling(benchmark::State& state) {
  ReportMoment(state, &Session::game, 0.5, 150);
}
void TolvoPauseStars(benchmark::State& state) {
  ReportMoment(state, &Session::pause, 2.0, 0);
}

// The floor under the pause screen: SDL alone, in a window of the same size, showing small
// changes 60 times a second and sleeping between them.
void SdlAloneSixtySteps(benchmark::State& state) {
  for (auto _ : state) {
    VirtualDisplay x;
    XScreen screen(x.Name());
    std::string problem = Unavailable(x, screen);
    bench::DataSet data;
    std::vector<Usage> runs;
    for (int run = 0; problem.empty() && run < bench::Runs(); ++run) {
      screen.WaitForNoWindow(2000);
      ChildProcess floor({FLOOR, "000000", "steps"}, bench::ProgramOptions(x.Name(), data));
      if (!floor.Started() || !screen.WaitForWindow(20000)) {
        problem = "the SDL program did not start";
        break;
      }
      bench::SleepMs(kSettleMs);
      if (std::optional<Usage> u = bench::Measure(floor.Pid(), bench::MeasureSeconds())) {
        runs.push_back(*u);
      }
    }
    ReportUsage(state, runs, 0, 0, problem);
  }
}

void TolvoPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    const Sessions& sessions = GameSessions();
    std::vector<double> mb;
    for (const Session& s : sessions.runs) {
      if (s.peakMb) {
        mb.push_back(*s.peakMb);
      }
    }
    if (mb.empty()) {
      state.SkipWithError(bench::NoFigure(sessions.problem).c_str());
      continue;
    }
    const double m = bench::Median(mb);
    state.SetIterationTime(1);
    state.counters["peak_mb"] = m;
    state.SetLabel(AgainstGoal("VmHWM " + Fixed(m, 1) + " MB", m, 20, " MB") +
                   " once the title has shown and a game has started; runs: " + Values(mb, 1) +
                   " MB");
  }
}

BENCHMARK(TolvoTitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(TolvoMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(TolvoGameFalling)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(TolvoPauseStars)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(SdlAloneSixtySteps)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(TolvoPeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- The editors waiting for a key ------------------------------------------------------------

void EditorWaiting(benchmark::State& state, const char* program, const char* file) {
  for (auto _ : state) {
    VirtualDisplay x;
    XScreen screen(x.Name());
    std::string problem = Unavailable(x, screen);
    std::vector<Usage> runs;
    for (int run = 0; problem.empty() && run < bench::Runs(); ++run) {
      screen.WaitForNoWindow(2000);
      bench::DataSet data;
      CurrentDirectory here(data.Dir());
      std::optional<ChildProcess> editor;
      editor.emplace(std::vector<std::string>{program, data.Path(file)},
                     bench::ProgramOptions(x.Name(), data));
      std::optional<XScreen::Window> window =
          editor->Started() ? screen.WaitForWindow(20000) : std::nullopt;
      // SDL may make the window anew for its renderer; the one there a little later is the one.
      bench::SleepMs(kSettleMs / 2);
      window = window ? screen.FindWindow() : std::nullopt;
      if (!window) {
        problem = Why("no window", data);
        break;
      }
      screen.Focus(*window);
      bench::SleepMs(kSettleMs);
      if (std::optional<Usage> u = bench::Measure(editor->Pid(), bench::MeasureSeconds())) {
        runs.push_back(*u);
      } else {
        problem = Why("the editor ended", data);
      }
      screen.Key("Escape");
      editor->Wait(5000);
      editor.reset();
    }
    ReportUsage(state, runs, 0.2, 0, problem);
  }
}

void PiceditWaiting(benchmark::State& state) {
  EditorWaiting(state, PICEDIT, "Tolvo.p1");
}
void TuneeditWaiting(benchmark::State& state) {
  EditorWaiting(state, TUNEEDIT, "Tolvo.T1");
}
BENCHMARK(PiceditWaiting)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(TuneeditWaiting)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- From starting the game to its title in the X server --------------------------------------

// Milliseconds from starting `command` to its window showing `marker`, or nothing.
std::optional<double> StartToPicture(const std::vector<std::string>& command,
                                     const VirtualDisplay& x, XScreen& screen,
                                     const bench::DataSet& data, const Marker& marker) {
  screen.WaitForNoWindow(2000);
  const std::int64_t start = bench::NowNs();
  const std::int64_t deadline = start + 10'000'000'000;
  ChildProcess program(command, bench::ProgramOptions(x.Name(), data));
  std::optional<XScreen::Window> window;
  bool shown = false;
  // Looks as often as the server answers, with a breath between looks so the program's own
  // requests are not held up.
  while (program.Started() && !shown && bench::NowNs() < deadline) {
    if (!window) {
      window = screen.FindWindow();
    }
    shown = window && screen.Shows(*window, marker.x, marker.y, marker.rgb);
    if (!shown) {
      bench::SleepMs(0.2);
    }
  }
  const std::int64_t end = bench::NowNs();
  if (!shown) {
    return std::nullopt;
  }
  return static_cast<double>(end - start) / 1e6;
}

// Beside the game, in turns so that both meet the machine alike: SDL alone opening a window of
// the same size and showing one colour, the floor that no SDL program starts under.
void TolvoStartToTitle(benchmark::State& state) {
  for (auto _ : state) {
    VirtualDisplay x;
    XScreen screen(x.Name());
    std::string problem = Unavailable(x, screen);
    const Marker title = bench::TitleMarker();
    if (problem.empty() && !title.Valid()) {
      problem = "no title pixel";
    }
    bench::DataSet data;
    CurrentDirectory here(data.Dir());
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06lx", title.rgb);
    std::vector<double> ms, floor;
    const int runs = bench::EnvCount("TOLVO_BENCH_START_RUNS", 10);
    for (int run = 0; problem.empty() && run < runs; ++run) {
      const std::optional<double> game = StartToPicture({TOLVO}, x, screen, data, title);
      if (!game) {
        problem = Why("no title within 10 s", data);
        break;
      }
      ms.push_back(*game);
      if (const std::optional<double> sdl =
              StartToPicture({FLOOR, colour}, x, screen, data, title)) {
        floor.push_back(*sdl);
      }
    }
    if (ms.empty()) {
      state.SkipWithError(bench::NoFigure(problem).c_str());
      continue;
    }
    const double median = bench::Median(ms);
    state.SetIterationTime(median / 1000);
    state.counters["median_ms"] = median;
    state.counters["min_ms"] = *std::min_element(ms.begin(), ms.end());
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    std::string label = AgainstGoal("exec to first title frame: median " + Fixed(median, 1) + " ms",
                                    median, 30, " ms") +
                        "; " + std::to_string(ms.size()) + " runs, ms: " + Values(ms, 1);
    if (!floor.empty()) {
      const double under = bench::Median(floor);
      state.counters["sdl_floor_ms"] = under;
      label += "; SDL alone to a window's first picture: median " + Fixed(under, 1) +
               " ms, runs: " + Values(floor, 1);
    }
    state.SetLabel(label);
  }
}
BENCHMARK(TolvoStartToTitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
