// A whole game of about 400 blocks on the headless runner, in milliseconds of processor time
// per game; the goal is 50 ms or less.
//
// The key script is made here, by playing the game once in process on the headless machine:
// each new block is turned and moved to where it removes most and leaves the pit lowest, then
// dropped with Space; past 400 blocks each is dropped where it enters, which soon fills the pit.
// The keys go down with the virtual time they were pressed at, so the runner replays the same
// game; a second run in process checks that the script does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/rules/playfield.h"
#include "halloffame/hiscore.h"
#include "mkassets/asset_files.h"
#include "platform/file_service.h"
#include "platform/headless/machine.h"
#include "platform/headless/runner.h"
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace {

using platform::KeyBuffer;
using platform::headless::Machine;

constexpr int kPlannedBlocks = 400;
constexpr double kGoalMs = 50;

// The start of the script: the menu's first key read starts the game.
constexpr const char* kStart = "sync\nkey enter\n";
// The end: the name for the hall of fame, then Esc at the menu.
constexpr const char* kEnd = "sync\ntype Bench\nkey enter\nsync\nkey esc\n";

// The headless machine's keys, with a look at each poll and wait before the machine's own.
class WatchedKeys : public platform::KeySource {
 public:
  explicit WatchedKeys(Machine& machine) : machine_(machine) {}
  std::function<void(KeyBuffer&)> onPoll;
  std::function<void()> onWait;
  void Poll(KeyBuffer& buffer) override {
    if (onPoll)
      onPoll(buffer);
    machine_.PollKeys(buffer);
  }
  void Wait(KeyBuffer& buffer) override {
    if (onWait)
      onWait();
    machine_.WaitKeys(buffer);
  }

 private:
  Machine& machine_;
};

// The game on the headless machine, in process, as the runner sets it up; `watch` is called
// with the game once it is made.
struct InProcessRun {
  int status = 0;
  std::uint16_t blocks = 0;  // landed in the game
};
InProcessRun RunInProcess(const std::string& scriptText,
                          const std::function<void(game::Game&, WatchedKeys&, Machine&)>& watch) {
  platform::headless::Script script;
  std::string problem;
  if (!platform::headless::ParseScript(scriptText, script, problem)) {
    return {64, 0};
  }
  std::ostringstream out;
  std::ostringstream err;
  Machine machine(std::move(script), {}, err);
  platform::headless::HeadlessDisplay display(machine);
  WatchedKeys keys(machine);
  platform::headless::HeadlessSpeaker speaker(machine);
  platform::headless::HeadlessClock clock(machine, {12, 0, 0, 0});
  platform::DiskFileService files;
  platform::StreamTextScreen text(out, err);
  platform::Platform platform(platform::Backend{display, keys, speaker, clock, files, text}, "");
  InProcessRun run;
  run.status = platform::RunProgram(platform, [&] {
    game::Game game(platform);
    watch(game, keys, machine);
    keys.onPoll = [&, inner = keys.onPoll](KeyBuffer& buffer) {
      run.blocks = game.blocksDropped;
      if (inner)
        inner(buffer);
    };
    game.MainMenu();
    return 0;
  });
  return run;
}

// Heights of the pit's columns once `field` has landed its block and removed its runs; the
// stones removed on the way.
struct Outcome {
  int removed = 0;
  int highest = 0;
  int total = 0;
};

Outcome Settle(game::rules::Playfield field, const game::rules::GameSettings& s) {
  Outcome o;
  field.LandBlock();
  while (const int n = field.RemoveRuns())
    o.removed += n;
  for (int column = 1; column <= s.columns; ++column) {
    int height = 0;
    for (int row = 1; row <= s.rows; ++row) {
      if (field.At(row, column).state != game::rules::CellState::kEmpty) {
        height = s.rows - row + 1;
        break;
      }
    }
    o.highest = std::max(o.highest, height);
    o.total += height;
  }
  return o;
}

// The turns (Up presses) and column for the block that has just entered the pit.
struct Move {
  int turns = 0;
  int column = 0;
};

Move Choose(const game::rules::Playfield& pit, const game::rules::GameSettings& s) {
  const int start = pit.block.column;
  std::optional<Move> best;
  long bestCost = 0;
  for (int column = 1; column <= s.columns; ++column) {
    // Only where the block can go along its top rows, with a row to spare for a fall.
    bool reachable = true;
    for (int c = std::min(start, column); c <= std::max(start, column); ++c) {
      for (int row = 1; row <= s.blockLength + 2; ++row)
        reachable = reachable && !pit.IsBlocked(row, c);
    }
    if (!reachable)
      continue;
    for (int turns = 0; turns < s.blockLength; ++turns) {
      game::rules::Playfield field = pit;
      for (int t = 0; t < turns; ++t)
        field.CycleColoursUp();
      int shift = column - start;
      for (; shift < 0; ++shift)
        field.MoveLeft();
      for (; shift > 0; --shift)
        field.MoveRight();
      do {
        field.FallStep();
      } while (field.block.blocked != 1);
      const Outcome o = Settle(field, s);
      const long cost = 4L * o.highest * o.highest + o.total - 3L * o.removed;
      if (!best || cost < bestCost) {
        best = Move{turns, column};
        bestCost = cost;
      }
    }
  }
  return best.value_or(Move{});
}

std::string Wait(std::uint64_t ms) {
  return ms == 0 ? std::string() : "wait " + std::to_string(ms) + "\n";
}

// Plays the game in process, choosing each block's keys, and answers the script of it.
std::string PlanScript(const testing_support::TempDir& dir) {
  std::filesystem::remove(dir.Path(halloffame::kHiscoreFileName));
  std::string script = kStart;
  std::optional<std::uint64_t> anchor;  // when the sync was met: at the menu's first key read
  std::uint64_t last = 0;               // the offset of the last keys written
  std::uint16_t planned = 0;
  const auto up = *platform::headless::KeyByName("up");
  const auto left = *platform::headless::KeyByName("left");
  const auto right = *platform::headless::KeyByName("right");
  const auto space = *platform::headless::KeyByName("space");
  RunInProcess(script, [&](game::Game& game, WatchedKeys& keys, Machine& machine) {
    keys.onWait = [&] {
      if (!anchor)
        anchor = machine.Now();
    };
    keys.onPoll = [&](KeyBuffer& buffer) {
      const game::rules::Playfield& pit = game.playfield;
      // The first poll of a new block, which has not fallen yet.
      if (!anchor || game.blocksDropped != planned || pit.block.row != 0 ||
          pit.block.Stone(1).state != game::rules::CellState::kOccupied || !buffer.Empty()) {
        return;
      }
      ++planned;
      std::vector<platform::KeyStroke> strokes;
      std::string names;
      if (planned <= kPlannedBlocks) {
        const Move m = Choose(pit, game.settings);
        for (int i = 0; i < m.turns; ++i) {
          strokes.push_back(up);
          names += " up";
        }
        const int shift = m.column - pit.block.column;
        for (int i = 0; i < std::abs(shift); ++i) {
          strokes.push_back(shift < 0 ? left : right);
          names += shift < 0 ? " left" : " right";
        }
      }
      strokes.push_back(space);
      names += " space";
      for (const platform::KeyStroke& k : strokes)
        buffer.Push(k);
      const std::uint64_t offset = machine.Now() - *anchor;
      script += Wait(offset - last) + "key" + names + "\n";
      last = offset;
    };
  });
  return script + kEnd;
}

// The data set in a directory of its own, made the current one, and the planned script in it.
struct Scene {
  Scene() : here(dir.path()) {
    for (const assets::AssetFile& file : assets::AssetFiles())
      dir.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    script = PlanScript(dir);
    keysPath = dir.Write("game.keys", script);
    std::filesystem::remove(dir.Path(halloffame::kHiscoreFileName));
    replayed = RunInProcess(script, [](game::Game&, WatchedKeys&, Machine&) {});
    std::filesystem::remove(dir.Path(halloffame::kHiscoreFileName));
  }
  testing_support::TempDir dir;
  testing_support::CurrentDirectory here;
  std::string script;
  std::string keysPath;
  InProcessRun replayed;
};

const platform::headless::Program kPrograms[] = {{"tolvo", game::RunTolvo}};

void BM_HeadlessGame(benchmark::State& state) {
  Scene scene;
  if (scene.replayed.status != 0 || scene.replayed.blocks < kPlannedBlocks) {
    state.SkipWithError("the planned script does not play a whole long game");
    return;
  }
  const std::vector<std::string> args = {"--keys", scene.keysPath, "tolvo"};
  std::ostringstream out;
  std::ostringstream err;
  std::clock_t cpu = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    const int status = platform::headless::RunHeadless(args, kPrograms, out, err);
    cpu += std::clock() - start;
    state.PauseTiming();
    std::filesystem::remove(scene.dir.Path(halloffame::kHiscoreFileName));
    const std::string said = err.str();
    out.str({});
    err.str({});
    state.ResumeTiming();
    if (status != 0) {
      state.SkipWithError(
          ("the runner ended with " + std::to_string(status) + ": " + said).c_str());
      break;
    }
  }
  if (state.iterations() == 0) {
    return;
  }
  const double ms =
      1000.0 * static_cast<double>(cpu) / CLOCKS_PER_SEC / static_cast<double>(state.iterations());
  state.counters["blocks"] = scene.replayed.blocks;
  state.counters["goal_ms"] = kGoalMs;
  state.SetLabel(std::string(ms <= kGoalMs ? "met" : "NOT MET") +
                 ": goal <= " + std::to_string(static_cast<int>(kGoalMs)) + " ms per game");
}
BENCHMARK(BM_HeadlessGame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
