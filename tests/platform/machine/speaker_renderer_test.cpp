#include "platform/machine/speaker_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/machine/speaker_queue.h"
#include "speaker_print.h"

namespace {

using platform::machine::FramesInNs;
using platform::machine::kFramesPerMs;
using platform::machine::kSampleRate;
using platform::machine::NsForFrames;
using platform::machine::RenderOptions;
using platform::machine::SpeakerEvent;
using platform::machine::SpeakerQueue;
using platform::machine::SpeakerRenderer;
using Samples = std::vector<std::int16_t>;

constexpr RenderOptions kNaive{.bandLimited = false, .filters = false};
constexpr std::int16_t kHigh = static_cast<std::int16_t>(SpeakerRenderer::kAmplitude);

// The PC's timer clock: a divisor d sounds at kTimerHz / d.
constexpr double kTimerHz = 1193182;

// `frames` frames of `events`, rendered `chunk` frames a call (0: in one call).
Samples Render(const std::vector<SpeakerEvent>& events, std::size_t frames,
               RenderOptions options = {}, std::size_t chunk = 0) {
  SpeakerQueue queue(events.size() + 1);
  for (const SpeakerEvent& e : events) {
    EXPECT_TRUE(queue.Push(e));
  }
  SpeakerRenderer renderer(queue, options);
  Samples out(frames);
  if (chunk == 0) {
    chunk = frames;
  }
  for (std::size_t at = 0; at < frames; at += chunk) {
    renderer.Render(std::span(out).subspan(at, std::min(chunk, frames - at)));
  }
  EXPECT_EQ(renderer.Position(), static_cast<std::int64_t>(frames));
  return out;
}

// A tune as notes of (timer divisor, ms), divisor 0 a rest, from frame 0; ends with the
// speaker off.
std::vector<SpeakerEvent> Tune(const std::vector<std::pair<std::uint32_t, int>>& notes) {
  std::vector<SpeakerEvent> events;
  std::int64_t frame = 0;
  for (auto [divisor, ms] : notes) {
    events.push_back({frame, divisor});
    frame += ms * kFramesPerMs;
  }
  events.push_back({frame, 0});
  return events;
}

// What the speaker should do at each frame, worked out from the timer's clock directly: +1 / -1
// in the high / low half of the cycle, 0 when off or above half the sample rate, kTie where the
// frame falls so near an edge that rounding may decide.
constexpr int kTie = 2;
std::vector<int> Expected(const std::vector<SpeakerEvent>& events, std::size_t frames) {
  std::vector<int> levels(frames, 0);
  double startPhase = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const SpeakerEvent& e = events[i];
    const std::int64_t end =
        i + 1 < events.size() ? events[i + 1].frame : static_cast<std::int64_t>(frames);
    if (e.divisor == 0) {
      startPhase = 0;
      continue;
    }
    const double cyclesPerFrame = kTimerHz / e.divisor / kSampleRate;
    auto phaseAt = [&](std::int64_t n) {
      const double phase = startPhase + static_cast<double>(n - e.frame) * cyclesPerFrame;
      return phase - std::floor(phase);
    };
    for (std::int64_t n = e.frame; n < end; ++n) {
      const double phase = phaseAt(n);
      const bool tie =
          n != e.frame && (std::abs(phase - 0.5) < 1e-9 || phase < 1e-9 || phase > 1 - 1e-9);
      levels[static_cast<std::size_t>(n)] = cyclesPerFrame >= 0.5 ? 0
                                            : tie                 ? kTie
                                            : phase < 0.5         ? 1
                                                                  : -1;
    }
    // A change of pitch goes on from where this tone has got to.
    startPhase = phaseAt(end);
  }
  return levels;
}

void ExpectLevels(const Samples& out, const std::vector<int>& expected) {
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t n = 0; n < out.size(); ++n) {
    if (expected[n] != kTie) {
      ASSERT_EQ(out[n], expected[n] * kHigh) << "frame " << n;
    }
  }
}

// The amplitude at `hz` of out[from, from + n), by a Blackman-Harris windowed DFT.
double AmplitudeAt(const Samples& out, std::size_t from, std::size_t n, double hz) {
  double re = 0;
  double im = 0;
  double windowSum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    const double arg = 2 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate;
    re += w * out[from + i] * std::cos(arg);
    im += w * out[from + i] * std::sin(arg);
    windowSum += w;
  }
  return 2 * std::hypot(re, im) / windowSum;
}

// --- The queue ---

TEST(SpeakerQueue, RoundsItsCapacityUpToAPowerOfTwo) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 1}, {1, 1}, {3, 4},
                                                       {4, 4}, {5, 8}, {4096, 4096}};
  for (auto [asked, capacity] : cases) {
    SpeakerQueue queue(asked);
    EXPECT_EQ(queue.Capacity(), capacity) << asked;
    for (std::size_t i = 0; i < capacity; ++i) {
      ASSERT_TRUE(queue.Push({static_cast<std::int64_t>(i), 1})) << asked;
    }
    EXPECT_FALSE(queue.Push({99, 1})) << asked;
  }
}

TEST(SpeakerQueue, KeepsOrderAsItWrapsAndRefusesWhenFull) {
  SpeakerQueue queue(4);
  SpeakerEvent e;
  EXPECT_FALSE(queue.Pop(e));
  std::int64_t pushed = 0;
  std::int64_t popped = 0;
  // Fill and drain by uneven amounts so the indices wrap many times.
  for (int round = 0; round < 50; ++round) {
    while (queue.Push({pushed, static_cast<std::uint32_t>(pushed)})) {
      ++pushed;
    }
    EXPECT_EQ(pushed - popped, 4);
    for (int i = 0; i < 1 + round % 4; ++i) {
      ASSERT_TRUE(queue.Pop(e));
      EXPECT_EQ(e, (SpeakerEvent{popped, static_cast<std::uint32_t>(popped)}));
      ++popped;
    }
  }
  while (queue.Pop(e)) {
    EXPECT_EQ(e.frame, popped++);
  }
  EXPECT_EQ(popped, pushed);
}

TEST(SpeakerQueue, CarriesEveryEventInOrderBetweenTwoThreads) {
  SpeakerQueue queue(16);
  constexpr std::int64_t kCount = 200000;
  std::thread producer([&] {
    for (std::int64_t i = 0; i < kCount; ++i) {
      while (!queue.Push({i, static_cast<std::uint32_t>(i * 7)})) {
        std::this_thread::yield();
      }
    }
  });
  std::int64_t next = 0;
  bool inOrder = true;
  while (next < kCount) {
    SpeakerEvent e;
    if (queue.Pop(e)) {
      inOrder = inOrder && e.frame == next && e.divisor == static_cast<std::uint32_t>(next * 7);
      ++next;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  EXPECT_TRUE(inOrder);
}

// --- Timing and shape of the square wave (plain square: no latency, exact edges) ---

TEST(SpeakerRendererTiming, EveryNoteSoundsExactlyItsFramesAtItsPitch) {
  // 440 Hz; 440, 660 and 19 Hz; 1000 and 12000 Hz.
  const std::vector<std::vector<std::pair<std::uint32_t, int>>> tunes = {
      {{2711, 100}},
      {{2711, 30}, {0, 20}, {1807, 25}, {0, 1}, {62799, 70}},
      {{1193, 1}, {0, 1}, {1193, 1}, {0, 3}, {99, 7}},
  };
  for (const auto& notes : tunes) {
    std::vector<SpeakerEvent> events = Tune(notes);
    std::int64_t total = 0;
    for (auto [divisor, ms] : notes) {
      total += ms * kFramesPerMs;
    }
    ASSERT_EQ(events.back().frame, total);
    const std::size_t frames = static_cast<std::size_t>(total) + 500;
    Samples out = Render(events, frames, kNaive);
    // Sounding (never zero when on) exactly within each note's frames; then silence.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      for (std::int64_t n = events[i].frame; n < events[i + 1].frame; ++n) {
        ASSERT_EQ(out[static_cast<std::size_t>(n)] != 0, events[i].divisor != 0)
            << "note " << i << " frame " << n;
      }
    }
    EXPECT_TRUE(std::all_of(out.begin() + total, out.end(), [](auto v) { return v == 0; }));
    ExpectLevels(out, Expected(events, frames));
  }
}

TEST(SpeakerRendererTiming, ADivisorSoundsAtTheTimersClockDividedByIt) {
  // 1193182 Hz / divisor, down to 50, the highest that sounds. Ten seconds of each tone, so a
  // pitch off by a millionth moves edges by whole frames.
  struct Pitch {
    std::uint32_t divisor;
    double hz;
  };
  const Pitch pitches[] = {
      {62799, 19.0000159238}, {29101, 41.0014088863}, {11931, 100.006872852}, {2711, 440.126152711},
      {1355, 880.577121771},  {79, 15103.5696203},    {50, 23863.64},
  };
  constexpr std::size_t kFrames = 10 * kSampleRate;
  for (const Pitch& p : pitches) {
    const Samples out = Render({{0, p.divisor}}, kFrames, kNaive);
    for (std::size_t n = 0; n < kFrames; ++n) {
      double phase = static_cast<double>(n) * p.hz / kSampleRate;
      phase -= std::floor(phase);
      // Frames this near an edge may fall either way.
      if (n == 0 || (std::abs(phase - 0.5) > 1e-6 && phase > 1e-6 && phase < 1 - 1e-6)) {
        ASSERT_EQ(out[n], phase < 0.5 ? kHigh : -kHigh)
            << "divisor " << p.divisor << ", frame " << n;
      }
    }
  }
}

TEST(SpeakerRendererTiming, AChangeOfPitchKeepsThePhase) {
  // Changes where the old tone is in its high half, in its low half, and silent above half
  // the sample rate (its phase still runs, so the new tone does not start on the rising half).
  struct Case {
    std::uint32_t from;
    std::int64_t at;
    std::uint32_t to;
  };
  const Case cases[] = {
      {1193, 48 * 3 + 10, 795},  // 1000 to 1500 Hz at phase ~0.2: high
      {1193, 48 * 3 + 34, 795},  // phase ~0.7: low
      {1704, 1000, 3977},        // 700 to 300 Hz
      {30, 61, 1491},            // 39773 Hz, silent, to 800 Hz
      {30, 63, 1491},
  };
  for (const Case& c : cases) {
    const std::vector<SpeakerEvent> events = {{0, c.from}, {c.at, c.to}, {3000, 0}};
    Samples out = Render(events, 3200, kNaive);
    std::vector<int> expected = Expected(events, 3200);
    ExpectLevels(out, expected);
    if (kTimerHz / c.from < kSampleRate / 2) {
      EXPECT_EQ(out[static_cast<std::size_t>(c.at)], out[static_cast<std::size_t>(c.at - 1)])
          << "an edge at the change, at " << c.at;
    }
  }
  // The cases reach both halves at the change, so the test would see a restart.
  EXPECT_EQ(Expected({{0, 30}, {61, 1491}}, 62)[61], -1);
  EXPECT_EQ(Expected({{0, 30}, {63, 1491}}, 64)[63], 1);
}

TEST(SpeakerRendererTiming, AnEventWhoseFrameHasPassedAppliesAtOnce) {
  SpeakerQueue queue(4);
  SpeakerRenderer renderer(queue, kNaive);
  Samples out(1000);
  renderer.Render(out);
  ASSERT_TRUE(queue.Push({100, 2711}));  // 440 Hz: 54.5 frames a half cycle
  renderer.Render(out);
  EXPECT_EQ(out[0], kHigh);
  EXPECT_EQ(Samples(out.begin(), out.begin() + 54), Samples(54, kHigh));
  EXPECT_EQ(out[55], -kHigh);
}

TEST(SpeakerRendererTiming, CountsTheEventsThatCameAfterTheirFrame) {
  // 1000 frames are rendered with `before` queued, then `after` is pushed and 1000 more are.
  struct Case {
    const char* what;
    std::vector<SpeakerEvent> before;
    std::vector<SpeakerEvent> after;
    std::int64_t late;
  };
  const Case cases[] = {
      {"queued in time, three on one frame", {{10, 2711}, {10, 0}, {10, 1355}, {999, 0}}, {}, 0},
      {"pushed between the calls for the next call's first frame and after",
       {},
       {{1000, 2711}, {1500, 0}},
       0},
      {"pushed between the calls for the first call's last frame", {}, {{999, 2711}, {1500, 0}}, 1},
      {"two late, one in time", {{50, 1355}}, {{100, 2711}, {500, 0}, {1200, 2711}}, 2},
  };
  for (RenderOptions options : {RenderOptions{}, kNaive}) {
    for (const Case& c : cases) {
      SpeakerQueue queue(8);
      SpeakerRenderer renderer(queue, options);
      for (const SpeakerEvent& e : c.before) {
        ASSERT_TRUE(queue.Push(e));
      }
      Samples out(1000);
      renderer.Render(out);
      for (const SpeakerEvent& e : c.after) {
        ASSERT_TRUE(queue.Push(e));
      }
      renderer.Render(out);
      EXPECT_EQ(renderer.LateEvents(), c.late) << c.what;
    }
  }
}

TEST(SpeakerRenderer, AToneAtOrAboveHalfTheSampleRateIsSilent) {
  // Divisor 49 is 24351 Hz; 50 (23864 Hz) is the highest pitch that sounds.
  for (RenderOptions options : {kNaive, RenderOptions{}}) {
    for (std::uint32_t divisor : {18u, 30u, 49u}) {
      Samples out = Render({{10, divisor}}, 4800, options);
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto v) { return v == 0; }))
          << "divisor " << divisor;
    }
    Samples out = Render({{10, 50}}, 4800, options);
    EXPECT_FALSE(std::all_of(out.begin(), out.end(), [](auto v) { return v == 0; }));
  }
}

TEST(SpeakerRenderer, BandLimitedEdgesAreHeardHalfTheKernelLate) {
  // Away from its edges the band-limited square is the plain one, kLatencyFrames later; near
  // them it moves between the two levels, overshooting by under a tenth of the step.
  // 100, 150 and 300 Hz.
  const std::vector<SpeakerEvent> events = {
      {50, 11931}, {2000, 7954}, {4000, 0}, {4100, 3977}, {6000, 0}};
  const Samples plain = Render(events, 7000, kNaive);
  const Samples smooth = Render(events, 7000, RenderOptions{.filters = false});
  const std::size_t delay = SpeakerRenderer::kLatencyFrames;
  for (std::size_t n = delay; n < smooth.size(); ++n) {
    const std::size_t from = n - delay;
    bool nearEdge = false;
    for (std::size_t k = from > delay ? from - delay : 0;
         k <= std::min(plain.size() - 1, from + delay); ++k) {
      nearEdge = nearEdge || plain[k] != plain[from];
    }
    if (!nearEdge) {
      ASSERT_EQ(smooth[n], plain[from]) << "frame " << n;
    } else {
      ASSERT_LE(std::abs(int{smooth[n]}), 1.2 * kHigh) << "frame " << n;
    }
  }
  EXPECT_TRUE(std::all_of(smooth.begin(), smooth.begin() + 50, [](auto v) { return v == 0; }));
  // An edge on a whole frame (a note's start or end) is centred exactly kLatencyFrames on: the
  // step is symmetric about its half-way point there.
  for (std::size_t edge : {50, 4000, 4100, 6000}) {
    const double twiceMiddle = plain[edge - 1] + plain[edge];
    for (std::size_t j = 0; j <= delay; ++j) {
      EXPECT_NEAR(smooth[edge + delay + j] + smooth[edge + delay - j], twiceMiddle, 2)
          << "edge " << edge << ", " << j << " frames from the middle";
    }
  }
}

// --- Determinism ---

TEST(SpeakerRenderer, OutputDoesNotDependOnHowTheStreamIsCut) {
  const std::vector<SpeakerEvent> events = {
      {100, 2711},                   // 440 Hz
      {2500, 397},                   // 3000 Hz
      {2600, 40},                    // silent
      {2700, 13257},                 // 90 Hz
      {9000, 0},     {9001, 23863},  // 50 Hz
      {9050, 0},     {30000, 79},    // 15000 Hz
      {33000, 0},    {80000, 5965},  // 200 Hz
      {80000, 0},    {80000, 149},   // 8000 Hz
      {90000, 0},
  };
  for (RenderOptions options : {RenderOptions{}, kNaive, RenderOptions{.filters = false}}) {
    const Samples whole = Render(events, 100000, options);
    for (std::size_t chunk : {1, 37, 256, 1024}) {
      EXPECT_EQ(Render(events, 100000, options, chunk), whole) << "chunks of " << chunk;
    }
  }
}

TEST(SpeakerRenderer, ATimedCallRendersTheSameAndTellsWhenItsFrame0WasDue) {
  // The device asks for 512 frames at 5 s, 700 at 5.011 s, then is rendered untimed.
  constexpr std::int64_t kAt = 5'000'000'000;
  SpeakerQueue queue(4);
  ASSERT_TRUE(queue.Push({100, 2711}));
  SpeakerRenderer renderer(queue);
  EXPECT_FALSE(renderer.OriginNs().has_value());
  Samples out(2000);
  renderer.Render(std::span(out).first(512), kAt);
  EXPECT_EQ(renderer.OriginNs(), kAt);
  renderer.Render(std::span(out).subspan(512, 700), kAt + 11'000'000);
  // 512 frames last 10666666.67 ns: rounded so that the clock has reached frame 512.
  EXPECT_EQ(renderer.OriginNs(), kAt + 11'000'000 - 10'666'667);
  renderer.Render(std::span(out).subspan(1212));
  EXPECT_EQ(renderer.OriginNs(), kAt + 11'000'000 - 10'666'667);
  EXPECT_EQ(out, Render({{100, 2711}}, 2000));
}

TEST(SpeakerFrames, TimeAndFramesConvertRoundingTowardsThePast) {
  // A frame lasts 62500 / 3 ns: waiting NsForFrames(n) reaches frame n, a nanosecond less
  // does not; before frame 0 too.
  for (std::int64_t n : {0, 1, 2, 3, 512, 48000, 1'000'000'007, -1, -2, -3, -512}) {
    const std::int64_t ns = NsForFrames(n);
    EXPECT_EQ(FramesInNs(ns), n) << n;
    EXPECT_EQ(FramesInNs(ns - 1), n - 1) << n;
    EXPECT_LT(std::abs(ns * 3 - n * 62500), 3) << n;
  }
  EXPECT_EQ(NsForFrames(48000), 1'000'000'000);
  EXPECT_EQ(FramesInNs(1'000'000'000), 48000);
}

TEST(SpeakerRenderer, SettlesToExactSilenceAndStartsAfreshAfterIt) {
  const std::int64_t off = 100 * kFramesPerMs;
  const std::int64_t again = 2000 * kFramesPerMs;
  const std::vector<SpeakerEvent> events = {
      {0, 2711}, {off, 0}, {again, 2711}, {again + off, 0}};  // 440 Hz
  const Samples out = Render(events, static_cast<std::size_t>(again + off));
  // Quiet within 50 ms of the end of the note, and exact zeros from there on.
  EXPECT_TRUE(std::all_of(out.begin() + off + 50 * kFramesPerMs, out.begin() + again,
                          [](auto v) { return v == 0; }));
  // Nothing of the first note is left: the second is the first again, sample for sample.
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + off, out.begin() + again));
}

// --- Sound quality ---

TEST(SpeakerRenderer, A15kHzToneLeavesEveryAlias40dBBelowItsFundamental) {
  // 15 kHz is divisor 79: 15103.6 Hz, whose harmonics fold back all over the audible band.
  constexpr std::uint32_t kDivisor = 79;
  constexpr double hz = 15103.5696203;
  struct Case {
    bool bandLimited;
    bool passes;
  };
  // The plain square shows the test can fail.
  for (Case c : {Case{true, true}, Case{false, false}}) {
    const Samples out = Render({{0, kDivisor}}, 48000, RenderOptions{.bandLimited = c.bandLimited});
    constexpr std::size_t kFrom = 16000;
    constexpr std::size_t kLength = 16384;  // 3 Hz resolution
    const double fundamental = AmplitudeAt(out, kFrom, kLength, hz);
    double worst = -1000;
    for (int n = 2; n <= 40; ++n) {
      double alias = std::fmod(n * hz, kSampleRate);
      alias = std::min(alias, kSampleRate - alias);
      // Aliases too near the fundamental, DC or the Nyquist frequency cannot be told apart.
      if (std::abs(alias - hz) < 50 || alias < 50 || alias > kSampleRate / 2 - 50) {
        continue;
      }
      worst =
          std::max(worst, 20 * std::log10(AmplitudeAt(out, kFrom, kLength, alias) / fundamental));
    }
    EXPECT_EQ(worst <= -40, c.passes)
        << "band-limited " << c.bandLimited << ": worst alias " << worst << " dB";
  }
}

// The filters' gain at a tone's pitch is its fundamental with them over its fundamental without.
// They are a DC blocker (first-order high-pass at 20 Hz) and the speaker's band (first-order
// high-pass at 120 Hz, second-order Butterworth low-pass at 4500 Hz), each the bilinear
// transform of its analogue filter with the corner prewarped: so the gain at f is exactly the
// analogue filters' at tan(pi f / rate) / tan(pi corner / rate) of each corner. The measure is
// good to a thousandth of a dB; a corner 2% off moves the gain at it by more than 0.08 dB.
TEST(SpeakerRenderer, TheFiltersCornersAreAt20HzAnd120HzAnd4500Hz) {
  const auto warped = [](double hz, double corner) {
    return std::tan(std::numbers::pi * hz / kSampleRate) /
           std::tan(std::numbers::pi * corner / kSampleRate);
  };
  const auto highPass = [&](double hz, double corner) {
    const double w = warped(hz, corner);
    return w / std::sqrt(1 + w * w);
  };
  const auto lowPass = [&](double hz, double corner) {
    const double w = warped(hz, corner);
    return 1 / std::sqrt(1 + w * w * w * w);
  };
  struct Case {
    const char* what;
    std::uint32_t divisor;
  };
  const Case cases[] = {
      {"10 Hz, below the DC blocker's corner", 119318},
      {"20 Hz, at the DC blocker's corner", 59659},
      {"40 Hz, above it", 29830},
      {"60 Hz, below the speaker's low corner", 19886},
      {"120 Hz, at the speaker's low corner", 9943},
      {"240 Hz, above it", 4972},
      {"1000 Hz, in the band", 1193},
      {"2250 Hz, below the speaker's high corner", 530},
      {"4500 Hz, at the speaker's high corner", 265},
      {"9000 Hz, above it", 133},
  };
  constexpr std::size_t kFrom = kSampleRate;        // the filters settled
  constexpr std::size_t kLength = 2 * kSampleRate;  // 0.5 Hz resolution
  for (const Case& c : cases) {
    const double hz = kTimerHz / c.divisor;
    const std::vector<SpeakerEvent> tone = {{0, c.divisor}};
    const Samples filtered = Render(tone, kFrom + kLength);
    const Samples unfiltered = Render(tone, kFrom + kLength, RenderOptions{.filters = false});
    const double gain =
        AmplitudeAt(filtered, kFrom, kLength, hz) / AmplitudeAt(unfiltered, kFrom, kLength, hz);
    const double expected = highPass(hz, 20) * highPass(hz, 120) * lowPass(hz, 4500);
    EXPECT_NEAR(20 * std::log10(gain), 20 * std::log10(expected), 0.05)
        << c.what << ": " << hz << " Hz";
  }
}

TEST(SpeakerRenderer, PeaksAtAboutHalfOfFullScaleOverTheUsefulTones) {
  int loudest = 0;
  // 40, 60, 100, 200, 440, 1000, 2000, 4000, 7000 and 10000 Hz.
  for (std::uint32_t divisor : {29829, 19886, 11931, 5965, 2711, 1193, 596, 298, 170, 119}) {
    const Samples out = Render({{0, divisor}}, 24000);
    int peak = 0;
    for (std::int16_t v : out) {
      peak = std::max(peak, std::abs(int{v}));
    }
    EXPECT_LE(peak, 18000) << "divisor " << divisor;
    EXPECT_GE(peak, 3000) << "divisor " << divisor;
    loudest = std::max(loudest, peak);
  }
  EXPECT_NEAR(loudest, 16384, 1200);
}

}  // namespace
