// The audio callback's cost: one device buffer of 512 frames. And, where the SDL machine is
// built, how exactly a tune played through SDL's disk audio driver keeps its notes' frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/speaker_queue.h"
#include "platform/machine/speaker_renderer.h"

#if defined(TOLVO_SOUND_BENCH_MACHINE)
#include <chrono>

#include "platform/platform.h"
#include "platform/sdl/sdl_machine.h"
#include "support/raw_samples.h"
#include "support/temp_dir.h"
#endif

namespace {

using platform::machine::kFramesPerMs;
using platform::machine::PitDivisor;
using platform::machine::RenderOptions;
using platform::machine::SpeakerEvent;
using platform::machine::SpeakerQueue;
using platform::machine::SpeakerRenderer;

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

using Notes = std::vector<std::pair<std::uint16_t, std::uint16_t>>;  // (hz, ms), hz 0 a rest

// About five seconds of notes from 1 ms to 120 ms, with rests; no two alike in a row, so every
// note starts with a change of the speaker.
Notes FiveSecondTune() {
  constexpr std::uint16_t kPitches[] = {440, 660, 0,   880,  523, 0, 1000, 300,
                                        784, 0,   392, 1568, 200, 0, 587};
  constexpr std::uint16_t kLengths[] = {60, 1, 25, 3, 90, 2, 40, 120, 5, 30, 1, 70};
  Notes notes;
  int total = 0;
  for (std::size_t i = 0; total < 5000; ++i) {
    const std::uint16_t ms = kLengths[i % std::size(kLengths)];
    notes.push_back({kPitches[i % std::size(kPitches)], ms});
    total += ms;
  }
  return notes;
}

// The speaker's changes for `notes` at their cumulative frames from 0, ending with it off.
std::vector<SpeakerEvent> IdealEvents(const Notes& notes) {
  std::vector<SpeakerEvent> events;
  std::int64_t frame = 0;
  for (auto [hz, ms] : notes) {
    events.push_back({frame, hz == 0 ? 0 : PitDivisor(hz)});
    frame += ms * kFramesPerMs;
  }
  events.push_back({frame, 0});
  return events;
}

// Where the renderer fed `events` first differs from `heard`; heard.size() if nowhere.
std::size_t FirstDifference(const std::vector<SpeakerEvent>& events,
                            const std::vector<std::int16_t>& heard) {
  SpeakerQueue queue(events.size() + 1);
  for (const SpeakerEvent& e : events) {
    queue.Push(e);
  }
  SpeakerRenderer renderer(queue);
  std::vector<std::int16_t> chunk(kBuffer);
  for (std::size_t at = 0; at < heard.size(); at += kBuffer) {
    const std::span<std::int16_t> part =
        std::span(chunk).first(std::min(kBuffer, heard.size() - at));
    renderer.Render(part);
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] != heard[at + i]) {
        return at + i;
      }
    }
  }
  return heard.size();
}

struct Placement {
  std::vector<std::int64_t> frames;  // where each event was applied, as far as found
  bool complete = false;             // every event found, and nothing else heard
};

// Finds the frame each of the tune's events was applied at in `heard`, the output of the same
// renderer, one event after another: where the output first departs from what the events
// placed so far make, the next event (or a few merged into one frame) was applied at that frame,
// or up to a step's lead or half a cycle of the tone before. An event is never early; one that
// arrives late applies at the start of the device buffer rendered next, so its own frame and
// the buffer starts are tried first.
Placement Place(const std::vector<SpeakerEvent>& ideal, const std::vector<std::int16_t>& heard) {
  Placement placement;
  std::vector<std::int64_t>& frames = placement.frames;
  auto reach = [&](std::int64_t c, std::size_t group) {
    std::vector<SpeakerEvent> events(
        ideal.begin(), ideal.begin() + static_cast<std::ptrdiff_t>(frames.size() + group));
    for (std::size_t j = 0; j < events.size(); ++j) {
      events[j].frame = j < frames.size() ? frames[j] : c;
    }
    return FirstDifference(events, heard);
  };
  const auto buffer = static_cast<std::int64_t>(kBuffer);
  std::size_t shows = FirstDifference({}, heard);
  while (frames.size() < ideal.size()) {
    const std::size_t k = frames.size();
    if (shows == heard.size()) {
      return placement;  // the rest was never heard
    }
    const auto at = static_cast<std::int64_t>(shows);
    // Events apply in order, and never before their frame.
    const std::int64_t soonest = k == 0 ? 0 : std::max(frames[k - 1], frames[0] + ideal[k].frame);
    std::size_t bestReach = shows;
    std::int64_t bestFrame = 0;
    std::size_t bestGroup = 0;
    // Whether placing `group` events at `c` explains the output up to where the next one
    // could first show.
    auto tryAt = [&](std::int64_t c) {
      for (std::size_t group = 1; group <= 4 && k + group <= ideal.size(); ++group) {
        const std::size_t r = reach(c, group);
        if (r > bestReach) {
          bestReach = r;
          bestFrame = c;
          bestGroup = group;
        }
        const bool last = k + group == ideal.size();
        if (k > 0 && r > shows &&
            (last ? r == heard.size()
                  : static_cast<std::int64_t>(r) >= frames[0] + ideal[k + group].frame)) {
          return true;
        }
      }
      return false;
    };
    bool found = false;
    if (k > 0) {
      found = tryAt(soonest);
      for (std::int64_t c = (std::max(soonest + 1, at - 600) + buffer - 1) / buffer * buffer;
           !found && c <= at; c += buffer) {
        found = tryAt(c);
      }
    }
    const std::int64_t reachBack = k == 0 ? 2 * SpeakerRenderer::kLatencyFrames : 400;
    for (std::int64_t c = std::max(soonest, at - reachBack); !found && c <= at; ++c) {
      found = tryAt(c);
    }
    if (bestGroup == 0) {
      return placement;  // nothing explains the output there
    }
    frames.insert(frames.end(), bestGroup, bestFrame);
    shows = bestReach;
  }
  placement.complete = shows == heard.size();
  return placement;
}

#if defined(TOLVO_SOUND_BENCH_MACHINE)

std::vector<std::int16_t> ReadSamples(const std::string& path) {
  return testing_support::ReadRawSamples(path);
}

// A tune of five seconds through the real machine and SDL's disk audio driver at its own pace
// (which runs a few per cent fast): every note boundary should be heard on its frame, as the
// renderer fed the ideal positions places it.
void BM_DiskDriverTuneBoundaries(benchmark::State& state) {
  testing_support::TempDir dir;
  const std::string file = dir.Path("tune.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  unsetenv("SDL_DISKAUDIODELAY");
  const Notes tune = FiveSecondTune();
  const std::vector<SpeakerEvent> ideal = IdealEvents(tune);
  for (auto _ : state) {
    double seconds = 0;
    double open = 0;  // the sound device's time, about
    {
      platform::sdl::Machine machine({});
      platform::Platform p(machine.GetBackend(), "");
      const auto start = std::chrono::steady_clock::now();
      for (auto [hz, ms] : tune) {
        if (hz == 0) {
          p.speaker.NoSound();
        } else {
          p.speaker.Sound(hz);
        }
        p.speaker.Delay(ms);
      }
      p.speaker.NoSound();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Time for the last notes to reach the file.
      p.speaker.Delay(300);
      open = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!machine.HasAudio()) {
        state.SkipWithError("SDL's disk audio driver is not available");
        return;
      }
    }
    state.SetIterationTime(seconds);
    const std::vector<std::int16_t> heard = ReadSamples(file);
    const Placement placement = Place(ideal, heard);
    int off = 0;
    int unheard = 0;
    std::int64_t worst = 0;
    for (std::size_t j = 0; j < placement.frames.size(); ++j) {
      const std::int64_t offset = placement.frames[j] - placement.frames[0] - ideal[j].frame;
      off += offset != 0;
      unheard += placement.frames[j] >= static_cast<std::int64_t>(heard.size());
      worst = std::max(worst, std::abs(offset));
    }
    state.counters["boundaries"] = static_cast<double>(ideal.size());
    state.counters["boundaries_off"] = off;
    state.counters["worst_offset_ms"] = static_cast<double>(worst) / kFramesPerMs;
    const double pace = static_cast<double>(heard.size()) / (open * platform::machine::kSampleRate);
    char figure[64];
    std::snprintf(figure, sizeof figure, "; device at %.3f x real time", pace);
    std::string label = std::string("goal: 0 off") + figure;
    if (!placement.complete || unheard > 0) {
      label += "; NOT EVERY BOUNDARY FOUND";
    }
    state.SetLabel(label);
  }
}
BENCHMARK(BM_DiskDriverTuneBoundaries)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#endif

}  // namespace
