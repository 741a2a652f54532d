#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "platform/machine/speaker_queue.h"

namespace platform::machine {

struct RenderOptions {
  // false: a plain sampled square wave with no latency, whose edges fall on whole frames.
  bool bandLimited = true;
  // false: no DC blocker and no speaker filter.
  bool filters = true;
};

// Turns the speaker's events into 16-bit samples; the audio callback's side of the queue.
//
// The speaker is a square wave at the timer's pitch: a tone starts on its rising half at its
// event's frame, a change of pitch keeps the phase, and a pitch the output cannot carry (at or
// above half the sample rate) is silence while its phase runs on. Edges are band-limited steps
// placed at their exact time, which delays the output by kLatencyFrames. A DC blocker and a
// speaker-like band-pass follow.
//
// All state moves one frame at a time, so the output does not depend on how the stream is cut
// into calls. Render neither allocates nor locks.
class SpeakerRenderer {
 public:
  // Half the band-limited step: how much later than its event an edge is heard.
  static constexpr int kLatencyFrames = 16;

  explicit SpeakerRenderer(SpeakerQueue& queue, RenderOptions options = {});
  SpeakerRenderer(const SpeakerRenderer&) = delete;
  SpeakerRenderer& operator=(const SpeakerRenderer&) = delete;

  // The next out.size() frames. Every queued event applies at its frame, or at once if that
  // has passed.
  void Render(std::span<std::int16_t> out);
  // The same, the audio callback's way: `nowNs` is when the device asked, on the program's
  // steady clock, which tells the program how far the device has got.
  void Render(std::span<std::int16_t> out, std::int64_t nowNs);

  // Frames rendered so far; safe to read from another thread.
  std::int64_t Position() const { return position_.load(std::memory_order_acquire); }
  // When the device's frame 0 was due, reckoned back from its last timed call at the nominal
  // rate: at steady time t it has got to about FramesInNs(t - origin). None before the first
  // timed call. Safe to read from another thread.
  std::optional<std::int64_t> OriginNs() const;
  // Events that came after their frame had been rendered, and so applied late: the program
  // did not queue them in time. Safe to read from another thread.
  std::int64_t LateEvents() const { return late_.load(std::memory_order_acquire); }

  // The level of the square wave while it sounds, before the filters: output peaks about half
  // of full scale from 40 Hz to 10 kHz.
  static constexpr double kAmplitude = 8000;

 private:
  static constexpr int kTaps = 2 * kLatencyFrames;
  static constexpr std::size_t kRing = 64;  // a power of two above kTaps
  static constexpr std::size_t kRingMask = kRing - 1;

  struct StepTable;

  struct OnePoleHighPass {
    double b0 = 0;
    double a1 = 0;
    double x1 = 0;
    double y1 = 0;
    double Step(double x);
  };
  struct BiquadLowPass {
    double b0 = 0;
    double b1 = 0;
    double a1 = 0;
    double a2 = 0;
    double s1 = 0;
    double s2 = 0;
    double Step(double x);
  };

  static const StepTable& SharedTable();

  std::int16_t Step();
  void AdvancePhase();
  void Apply(std::uint32_t divisor);
  // Moves the level to `level`, the change having happened `ago` frames before this one.
  void SetLevel(double level, double ago);
  bool Idle() const;

  SpeakerQueue& queue_;
  const RenderOptions options_;
  const StepTable& table_;  // shared by all renderers

  SpeakerEvent pending_{};
  bool havePending_ = false;

  std::int64_t frame_ = 0;
  std::atomic<std::int64_t> position_{0};
  // See OriginNs: one value, so the program never reads half of an update.
  static constexpr std::int64_t kNoOrigin = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int64_t> originNs_{kNoOrigin};
  std::atomic<std::int64_t> late_{0};
  // The callback never waits on the program.
  static_assert(std::atomic<std::int64_t>::is_always_lock_free);

  bool on_ = false;
  bool audible_ = false;
  double phase_ = 0;  // of the cycle, in [0, 1); the first half is high
  double step_ = 0;   // cycles per frame
  double framesPerCycle_ = 0;
  double level_ = 0;

  // Indexed by frame: the level as it was, and the band-limited steps' remainders to come.
  std::array<double, kRing> levels_{};
  std::array<double, kRing> residue_{};
  std::int64_t framesSinceChange_ = 0;

  OnePoleHighPass dcBlocker_;
  OnePoleHighPass speakerHigh_;
  BiquadLowPass speakerLow_;
};

}  // namespace platform::machine
