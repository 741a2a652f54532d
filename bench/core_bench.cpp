// The rules core in the game's inner loop: one run-removal cycle on a full pit, and the
// start-row filling of a new game.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/rules/playfield.h"
#include "platform/random.h"

namespace {

// A clock that is never read: the benchmarks seed their generators themselves.
class StillClock : public platform::Clock {
 public:
  platform::TimeOfDay GetTime() override { return {12, 0, 0, 0}; }
};

game::rules::GameSettings Settings(game::rules::PlayMode mode, std::uint8_t startRows) {
  game::rules::GameSettings s;
  s.InitSettings();
  s.SelectMode(mode);
  s.startRows = startRows;
  return s;
}

// The worst case of a cycle that finds nothing: every cell filled, no run anywhere.
void BM_RemoveRunsFullPitNoRun(benchmark::State& state) {
  StillClock clock;
  platform::SeededRandom random(clock, 1);
  const game::rules::GameSettings s = Settings(game::rules::PlayMode::kLarge, 17);
  game::rules::Playfield field(s, random);
  field.ClearField();
  field.FillStartRows();
  for (auto _ : state) {
    benchmark::DoNotOptimize(field.RemoveRuns());
  }
}
BENCHMARK(BM_RemoveRunsFullPitNoRun);

void BM_FillStartRows(benchmark::State& state) {
  StillClock clock;
  platform::SeededRandom random(clock, 1);
  const game::rules::GameSettings s = Settings(
      game::rules::ModeAt(static_cast<std::size_t>(state.range(0))), static_cast<std::uint8_t>(14));
  game::rules::Playfield field(s, random);
  for (auto _ : state) {
    field.ClearField();
    field.FillStartRows();
    benchmark::DoNotOptimize(field.cells.data());
  }
}
BENCHMARK(BM_FillStartRows)
    ->Arg(game::rules::ModeIndex(game::rules::PlayMode::kSmall))
    ->Arg(game::rules::ModeIndex(game::rules::PlayMode::kLarge));

}  // namespace
