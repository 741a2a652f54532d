// The audio callback's cost: one device buffer of 512 frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/speaker_queue.h"
#include "platform/sdl/speaker_renderer.h"

namespace {

using platform::sdl::kFramesPerMs;
using platform::sdl::PitDivisor;
using platform::sdl::RenderOptions;
using platform::sdl::SpeakerQueue;
using platform::sdl::SpeakerRenderer;

constexpr std::size_t kBuffer = 512;

// A tone that keeps changing pitch, a note every 20 ms, from low to high.
void RenderTune(benchmark::State& state, RenderOptions options) {
  SpeakerQueue queue(64);
  SpeakerRenderer renderer(queue, options);
  std::vector<std::int16_t> buffer(kBuffer);
  std::int64_t nextNote = 0;
  std::uint16_t hz = 100;
  for (auto _ : state) {
    while (nextNote < renderer.Position() + static_cast<std::int64_t>(kBuffer)) {
      queue.Push({nextNote, PitDivisor(hz)});
      nextNote += 20 * kFramesPerMs;
      hz = hz >= 12000 ? 100 : static_cast<std::uint16_t>(hz * 5 / 4);
    }
    renderer.Render(buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBuffer));
}

void BM_RenderTune(benchmark::State& state) {
  RenderTune(state, {});
}
BENCHMARK(BM_RenderTune);

void BM_RenderTunePlainSquare(benchmark::State& state) {
  RenderTune(state, {.bandLimited = false, .filters = false});
}
BENCHMARK(BM_RenderTunePlainSquare);

// The speaker off, as it is most of the time.
void BM_RenderSilence(benchmark::State& state) {
  SpeakerQueue queue(4);
  SpeakerRenderer renderer(queue);
  std::vector<std::int16_t> buffer(kBuffer);
  for (auto _ : state) {
    renderer.Render(buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBuffer));
}
BENCHMARK(BM_RenderSilence);

}  // namespace
