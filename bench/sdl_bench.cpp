// Processor time the real machine takes while a program waits: blocked on a key (the goal:
// under 1% of one core), polling the keyboard and asking the timer in a loop as the game does
// between falls (a reading the timer says cannot matter yet waits until it can), running the
// pause screen's animation, and a whole game's countdown and falling blocks; and the pace of
// the animation.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/keyboard.h"
#include "game/rules/game_settings.h"
#include "game/rules/interval_timer.h"
#include "game/rules/playfield.h"
#include "game/screen.h"
#include "mkassets/asset_files.h"
#include "pictures/picture.h"
#include "platform/framebuffer.h"
#include "platform/machine/changed_rects.h"
#include "platform/machine/screen_place.h"
#include "platform/machine/sharp_scaler.h"
#include "platform/platform.h"
#include "platform/sdl/frame_presenter.h"
#include "platform/sdl/sdl_machine.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A window (on a virtual X server when one can be started) with the sound device running.
struct Scene {
  testing_support::VirtualDisplay x;
  std::unique_ptr<platform::sdl::Machine> machine;
  std::unique_ptr<platform::Platform> platform;

  // `keepSound`: the sound device stays open; else the program has been quiet long enough for
  // it to be let go.
  explicit Scene(bool keepSound) {
    if (x.Running()) {
      setenv("DISPLAY", x.Name().c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
    } else {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    platform::sdl::MachineOptions options;
    if (keepSound) {
      options.releaseAudioAfterMs = 1'000'000'000;
    }
    machine = std::make_unique<platform::sdl::Machine>(options);
    platform = std::make_unique<platform::Platform>(machine->GetBackend(), "");
    platform->graphics.InitGraph();
    platform->graphics.SetFillStyle(1);
    platform->graphics.Bar(100, 100, 300, 200);
    platform->speaker.Sound(440);
    platform->speaker.Delay(20);
    platform->speaker.NoSound();
    // The first frames start the renderer and the sound device; idle is what comes after.
    const double start = Seconds();
    while (Seconds() - start < (keepSound ? 0.5 : 2.5)) {
      platform->keyboard.KeyPressed();
    }
  }
  // Resizes the window as a window manager would, and lets the machine see it.
  void Resize(int width, int height) {
    if (!x.Running()) {
      return;
    }
    const std::string window = testing_support::FocusedWindow(x, "tolvo");
    testing_support::OutputOn(x, {"xdotool", "windowsize", "--sync", window, std::to_string(width),
                                  std::to_string(height)});
    size = std::to_string(width) + "x" + std::to_string(height);
    const double start = Seconds();
    while (Seconds() - start < 0.5) {
      platform->keyboard.KeyPressed();
    }
  }
  std::string Where() const {
    return std::string(x.Running() ? "X window" : "dummy video") +
           (size.empty() ? "" : " " + size) + " (" + machine->PresenterName() + ")" +
           (machine->HasAudio() ? ", sound device open" : ", quiet: sound device let go");
  }
  std::string size;  // as resized, if it was
};

void Report(benchmark::State& state, const Scene& scene, double cpu, double wall, bool goal) {
  state.SetIterationTime(wall);
  const double percent = 100.0 * cpu / wall;
  state.counters["cpu_percent"] = percent;
  std::string verdict = percent < 1.0 ? ", under 1%" : ", OVER 1%";
  state.SetLabel(scene.Where() + (goal ? verdict : ""));
}

// Pushes a key into the window's events after `seconds`.
std::thread PressEscAfter(double seconds) {
  return std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    event.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&event);
  });
}

void IdleWaitingForKey(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  for (auto _ : state) {
    std::thread presser = PressEscAfter(3.0);
    const double cpu = CpuSeconds();
    const double wall = Seconds();
    scene.platform->keyboard.ReadKey();
    const double spentWall = Seconds() - wall;
    const double spentCpu = CpuSeconds() - cpu;
    presser.join();
    Report(state, scene, spentCpu, spentWall, true);
  }
}
BENCHMARK(IdleWaitingForKey)
    ->ArgName("soundDeviceKept")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The game's loop while a block falls at its slowest and at its fastest (interval 50 and 0).
void IdlePollingKeysAndTimer(benchmark::State& state) {
  Scene scene(false);
  game::rules::IntervalTimer timer(scene.platform->clock);
  timer.interval = game::rules::Hundredths{state.range(0)};
  for (auto _ : state) {
    const double cpu = CpuSeconds();
    const double wall = Seconds();
    timer.Restart();
    while (Seconds() - wall < 3.0) {
      scene.platform->keyboard.KeyPressed();
      timer.Elapsed();
    }
    Report(state, scene, CpuSeconds() - cpu, Seconds() - wall, false);
  }
}
BENCHMARK(IdlePollingKeysAndTimer)
    ->ArgName("interval")
    ->Arg(50)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A timed pause without key tests, as the countdown's seconds.
void IdleWaitingOnTheTimer(benchmark::State& state) {
  Scene scene(false);
  game::rules::IntervalTimer timer(scene.platform->clock);
  timer.interval = std::chrono::seconds{1};
  for (auto _ : state) {
    const double cpu = CpuSeconds();
    const double wall = Seconds();
    timer.Restart();
    while (Seconds() - wall < 3.0) {
      timer.WaitElapsed();
    }
    Report(state, scene, CpuSeconds() - cpu, Seconds() - wall, false);
  }
}
BENCHMARK(IdleWaitingOnTheTimer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pause screen's star field for three seconds: its passes are held to 60 a second, so it
// takes little of the processor whatever the machine's speed. In the window as it opens (a
// whole multiple), and resized to a laptop's screen, where the picture is sharp-scaled.
void PauseScreen(benchmark::State& state) {
  Scene scene(false);
  if (state.range(0) != 0) {
    scene.Resize(1366, 768);
  }
  const pictures::GamePictures pictures;
  game::rules::GameSettings settings;
  settings.InitSettings();
  game::rules::Playfield field(settings, scene.platform->random);
  game::Screen screen(scene.platform->graphics, scene.platform->random, pictures, settings, field);
  game::Keyboard keyboard(scene.platform->keyboard);
  for (auto _ : state) {
    std::thread presser = PressEscAfter(3.0);
    const double cpu = CpuSeconds();
    const double wall = Seconds();
    screen.Pause(keyboard);
    const double spentWall = Seconds() - wall;
    const double spentCpu = CpuSeconds() - cpu;
    presser.join();
    Report(state, scene, spentCpu, spentWall, false);
  }
}
BENCHMARK(PauseScreen)
    ->ArgName("sharp")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A game in the window with its data set and sound: the countdown's tunes, then blocks
// falling on their own for four seconds, until Esc.
void GameInProgress(benchmark::State& state) {
  Scene scene(false);
  testing_support::TempDir dir;
  for (const assets::AssetFile& file : assets::AssetFiles()) {
    dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
  testing_support::CurrentDirectory here(dir.path());
  for (auto _ : state) {
    std::thread presser = PressEscAfter(9.0);
    double spentCpu = 0;
    double spentWall = 0;
    const int status = platform::RunProgram(*scene.platform, [&] {
      game::Game game(*scene.platform);
      const double cpu = CpuSeconds();
      const double wall = Seconds();
      game.PlayGame();
      spentWall = Seconds() - wall;
      spentCpu = CpuSeconds() - cpu;
      return 0;
    });
    presser.join();
    if (status != 0) {
      state.SkipWithError(("the game ended with status " + std::to_string(status)).c_str());
      continue;
    }
    Report(state, scene, spentCpu, spentWall, false);
  }
}
BENCHMARK(GameInProgress)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// How many animation frames a second the window paces to (the goal: 60).
void AnimationPace(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) {
    const double wall = Seconds();
    int frames = 0;
    while (Seconds() - wall < 2.0) {
      scene.platform->graphics.PaceFrame();
      ++frames;
    }
    const double spent = Seconds() - wall;
    state.SetIterationTime(spent);
    state.counters["frames_per_second"] = frames / spent;
    state.SetLabel(scene.Where());
  }
}
BENCHMARK(AnimationPace)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// One step of the pause screen's stars (76 moved, each a small circle erased and drawn again)
// on black.
class PauseSteps {
 public:
  PauseSteps() {
    std::mt19937 random(3);
    for (auto& [x, y] : stars_) {
      x = static_cast<int>(random() % 630) + 5;
      y = static_cast<int>(random() % 470) + 5;
    }
  }
  void Step() {
    for (auto& [x, y] : stars_) {
      Dot(x, y, 0);
      x = 5 + (x - 5 + 3) % 630;
      y = 5 + (y - 5 + 1) % 470;
      Dot(x, y, 11);
    }
  }

  platform::Framebuffer frame;
  platform::machine::ShownPixels shown{};

 private:
  void Dot(int x, int y, std::uint8_t colour) {
    for (auto [dx, dy] :
         {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}) {
      frame.Set(x + dx, y + dy, colour);
    }
  }
  std::array<std::pair<int, int>, 76> stars_{};
};

// Finding what changed in one step of the pause screen's stars, in microseconds per step.
void PauseStepChanges(benchmark::State& state) {
  PauseSteps steps;
  std::vector<platform::machine::PixelRect> rects;
  for (auto _ : state) {
    steps.Step();
    platform::machine::ChangedRects(steps.frame, steps.shown, rects);
    benchmark::DoNotOptimize(rects.data());
  }
}
BENCHMARK(PauseStepChanges)->Unit(benchmark::kMicrosecond);

// The same step drawn at the sharp scale of a 1366 x 768 screen, as the window's surface does:
// its changes found, and the output pixels they touch drawn.
void PauseStepSharpDrawn(benchmark::State& state) {
  PauseSteps steps;
  std::vector<platform::machine::PixelRect> rects;
  const auto place = platform::machine::PlaceScreen(1366, 768, platform::machine::Scaling::kFill);
  platform::machine::SharpScaler scaler;
  scaler.Place(place);
  std::vector<std::uint32_t> out(std::size_t(place.width) * place.height);
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0x010101u * static_cast<std::uint32_t>(i);
  }
  for (auto _ : state) {
    steps.Step();
    platform::machine::ChangedRects(steps.frame, steps.shown, rects);
    for (const platform::machine::PixelRect& r : rects) {
      scaler.Draw(steps.shown.data(), colours, r, reinterpret_cast<std::uint8_t*>(out.data()),
                  std::ptrdiff_t{place.width} * 4);
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(PauseStepSharpDrawn)->Unit(benchmark::kMicrosecond);

// A whole picture of random pixels drawn at the sharp scale of a 1366 x 768 screen and of a
// 1920 x 1080 one, as after an exposure or a resize.
void WholePictureSharpDrawn(benchmark::State& state) {
  PauseSteps steps;
  std::mt19937 random(5);
  for (std::uint8_t& p : steps.frame.pixels) {
    p = static_cast<std::uint8_t>(random() % 16);
  }
  const auto place =
      state.range(0) == 0
          ? platform::machine::PlaceScreen(1366, 768, platform::machine::Scaling::kFill)
          : platform::machine::PlaceScreen(1920, 1080, platform::machine::Scaling::kFill);
  platform::machine::SharpScaler scaler;
  scaler.Place(place);
  std::vector<std::uint32_t> out(std::size_t(place.width) * place.height);
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0x010101u * static_cast<std::uint32_t>(i);
  }
  for (auto _ : state) {
    scaler.Draw(steps.frame.pixels.data(), colours,
                {0, 0, platform::kScreenWidth, platform::kScreenHeight},
                reinterpret_cast<std::uint8_t*>(out.data()), std::ptrdiff_t{place.width} * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::to_string(place.width) + "x" + std::to_string(place.height));
}
BENCHMARK(WholePictureSharpDrawn)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
