// From a key to the frame that shows it, in a real window on a virtual X server. The game runs
// in this process with the machine's probe watching; a second thread sends keys through the X
// server at a person's pace (40 to 60 ms apart), keys that always change the screen: the
// menu's cursor down and up, or a game's block left and right. For each key: the time from its
// event to the start, and to the end, of the first present after it.
// TOLVO_BENCH_KEYS (100) sets how many keys.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_machine.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "window_support.h"

namespace {

using bench::AgainstGoal;
using bench::Fixed;
using testing_support::VirtualDisplay;

// What the machine did, in order, with its times and the version of the frame then.
class Recorder : public platform::sdl::MachineProbe {
 public:
  enum class Kind { kKey, kPresentStart, kPresentEnd };
  struct Event {
    Kind kind;
    std::int64_t ns;
    std::uint64_t version;
  };

  // Room enough that recording never allocates while it is watched.
  Recorder() { events.reserve(1 << 18); }
  void KeyEvent(std::int64_t ns) override { Add(Kind::kKey, ns); }
  void PresentStart(std::int64_t ns) override { Add(Kind::kPresentStart, ns); }
  void PresentEnd(std::int64_t ns) override { Add(Kind::kPresentEnd, ns); }

  const platform::Framebuffer* frame = nullptr;  // the program's
  std::vector<Event> events;

 private:
  void Add(Kind kind, std::int64_t ns) {
    if (events.size() < events.capacity()) {
      events.push_back({kind, ns, frame != nullptr ? frame->version : 0});
    }
  }
};

// The player's side, on its own thread and its own X connection.
struct Player {
  bool inGame = false;
  int keys = 100;
  bench::Marker menu;
  std::atomic<bool> programEnded{false};
  // Written by the player's thread, read after it has been joined.
  std::vector<std::int64_t> sentNs;
  std::string problem;
};

void Play(const std::string& display, Player& player) {
  bench::XScreen screen(display);
  std::optional<bench::XScreen::Window> window = screen.WaitForWindow(20000);
  if (!window) {
    player.problem = "no window";
  } else if (!screen.WaitFor(*window, player.menu.x, player.menu.y, player.menu.rgb, true, 20000)) {
    player.problem = "no main menu";
  } else if (!(window = screen.FindWindow())) {
    // SDL may have made the window anew for its renderer: the one showing the menu is the one.
    player.problem = "the window went";
  } else {
    screen.Focus(*window);
    bench::SleepMs(300);
    if (player.inGame) {
      screen.Key("Return");
      bench::SleepMs(bench::kCountdownMs);
    }
    for (int i = 0; i < player.keys; ++i) {
      const bool first = i % 2 == 0;
      const char* key = player.inGame ? (first ? "Left" : "Right") : (first ? "Down" : "Up");
      player.sentNs.push_back(bench::NowNs());
      screen.Key(key);
      bench::SleepMs(40 + (i * 7) % 21);
    }
  }
  // Ends the program as closing its window does, until it has ended.
  while (!player.programEnded) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    bench::SleepMs(50);
  }
}

struct Latencies {
  std::vector<double> toStartMs, toEndMs;
  // To the first present of a frame drawn after the key: the first present after it may still
  // show the frame of before.
  std::vector<double> toChangedEndMs;
  std::vector<std::int64_t> endNs;
  int unanswered = 0;  // keys with no present after them
};

// The first present from event `from` on (with `newerThan`, the first of a frame newer than
// that version): its start, or with `toEnd` its end; e.size() when there is none.
std::size_t PresentAfter(const std::vector<Recorder::Event>& e, std::size_t from,
                         std::optional<std::uint64_t> newerThan, bool toEnd) {
  using Kind = Recorder::Kind;
  std::size_t i = from;
  while (i < e.size() &&
         !(e[i].kind == Kind::kPresentStart && (!newerThan || e[i].version > *newerThan))) {
    ++i;
  }
  while (toEnd && i < e.size() && e[i].kind != Kind::kPresentEnd) {
    ++i;
  }
  return i;
}

// For each key from `fromNs` on, the first present after it, and the first of a newer frame.
Latencies Measure(const Recorder& recorder, std::int64_t fromNs) {
  const std::vector<Recorder::Event>& e = recorder.events;
  Latencies l;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e[i].kind != Recorder::Kind::kKey || e[i].ns < fromNs) {
      continue;
    }
    const std::size_t start = PresentAfter(e, i + 1, std::nullopt, false);
    const std::size_t end = PresentAfter(e, i + 1, std::nullopt, true);
    const std::size_t changedEnd = PresentAfter(e, i + 1, e[i].version, true);
    if (end >= e.size()) {
      ++l.unanswered;
      continue;
    }
    const auto ms = [&](std::size_t j) { return static_cast<double>(e[j].ns - e[i].ns) / 1e6; };
    l.toStartMs.push_back(ms(start));
    l.toEndMs.push_back(ms(end));
    if (changedEnd < e.size()) {
      l.toChangedEndMs.push_back(ms(changedEnd));
    }
    l.endNs.push_back(e[end].ns);
  }
  return l;
}

// "min/median/p90/p99/max a/b/c/d/e ms", the median and p99 also as counters named after
// `name`.
std::string Spread(benchmark::State& state, const std::string& name,
                   const std::vector<double>& ms) {
  const double p[] = {0, 50, 90, 99, 100};
  const char* names[] = {"min", "median", "p90", "p99", "max"};
  std::string text;
  for (int i = 0; i < 5; ++i) {
    const double v = bench::Percentile(ms, p[i]);
    if (p[i] == 50 || p[i] == 99) {
      state.counters[name + "_" + names[i] + "_ms"] = v;
    }
    if (i > 0) {
      text += '/';
    }
    text += Fixed(v, 2);
  }
  return "min/median/p90/p99/max " + text + " ms";
}

// SDL's notes about its disk sound driver, written at every start, are left out.
SDL_LogOutputFunction sdlOutput = nullptr;
void* sdlOutputData = nullptr;
void QuietSoundNotes(void* data, int category, SDL_LogPriority priority, const char* message) {
  if (category != SDL_LOG_CATEGORY_AUDIO && sdlOutput != nullptr) {
    sdlOutput(data, category, priority, message);
  }
}

void KeyToFrame(benchmark::State& state) {
  if (sdlOutput == nullptr) {
    SDL_LogGetOutputFunction(&sdlOutput, &sdlOutputData);
    SDL_LogSetOutputFunction(QuietSoundNotes, sdlOutputData);
  }
  const bool inGame = state.range(0) != 0;
  for (auto _ : state) {
    bench::UseXFromThreads();
    VirtualDisplay x;
    if (!x.Running()) {
      state.SkipWithError(("skipped, no X server: " + x.Problem()).c_str());
      continue;
    }
    // Our first X connection comes before SDL's: it sets up how errors on ours are taken.
    if (!bench::XScreen(x.Name()).CanType()) {
      state.SkipWithError("skipped, the X server has no XTEST extension to send keys");
      continue;
    }
    Player player;
    player.inGame = inGame;
    player.keys = bench::EnvCount("TOLVO_BENCH_KEYS", 100);
    player.menu = bench::MenuFrameMarker();

    bench::UseWindowEnvironment(x.Name());
    bench::DataSet data;
    testing_support::CurrentDirectory here(data.Dir());
    Recorder recorder;
    platform::sdl::MachineOptions options;
    options.probe = &recorder;
    platform::sdl::Machine machine(options);
    platform::Platform platform(machine.GetBackend(), "");
    recorder.frame = &platform.graphics.Frame();
    std::thread playing(Play, x.Name(), std::ref(player));
    const int status = platform::RunProgram(platform, [&] {
      game::Game game(platform);
      game.MainMenu();
      return 0;
    });
    player.programEnded = true;
    playing.join();

    if (status != 0) {
      state.SkipWithError(
          ("not measured: the game ended with status " + std::to_string(status)).c_str());
      continue;
    }
    if (!player.problem.empty() || player.sentNs.empty()) {
      state.SkipWithError(bench::NoFigure(player.problem).c_str());
      continue;
    }
    const Latencies l = Measure(recorder, player.sentNs.front());
    if (l.toEndMs.empty()) {
      state.SkipWithError("not measured: no key came with a present after it");
      continue;
    }
    const double startP99 = bench::Percentile(l.toStartMs, 99);
    const double endP99 = bench::Percentile(l.toEndMs, 99);
    state.SetIterationTime(bench::Median(l.toEndMs) / 1000);
    state.counters["keys"] = static_cast<double>(l.toEndMs.size());
    std::string label =
        AgainstGoal("key to present start p99 " + Fixed(startP99, 2) + " ms", startP99, 1, " ms") +
        ", " +
        AgainstGoal("key to present end p99 " + Fixed(endP99, 2) + " ms", endP99, 16.7, " ms") +
        "; " + std::to_string(l.toEndMs.size()) + " keys";
    if (l.unanswered > 0) {
      label += " (" + std::to_string(l.unanswered) + " more with no present after them)";
    }
    label += "; to start " + Spread(state, "start", l.toStartMs) + "; to end " +
             Spread(state, "end", l.toEndMs) +
             "; to the end of the first present of a newer frame " +
             Spread(state, "newer_end", l.toChangedEndMs);
    // From sending each key through the X server, when every key sent arrived.
    if (l.endNs.size() == player.sentNs.size()) {
      std::vector<double> sentToEnd;
      for (std::size_t i = 0; i < l.endNs.size(); ++i) {
        sentToEnd.push_back(static_cast<double>(l.endNs[i] - player.sentNs[i]) / 1e6);
      }
      label += "; from sending to end " + Spread(state, "sent_end", sentToEnd);
    }
    state.SetLabel(label);
  }
}
BENCHMARK(KeyToFrame)
    ->ArgName("inGame")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
