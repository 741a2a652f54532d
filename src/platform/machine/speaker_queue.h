#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::machine {

// The sound card runs at this rate, one channel.
inline constexpr int kSampleRate = 48000;
inline constexpr std::int64_t kFramesPerMs = kSampleRate / 1000;

// A frame lasts 1e9 / 48000 = 62500 / 3 ns. Both conversions round towards the past, so a
// clock that has waited NsForFrames(n) has reached frame n.
constexpr std::int64_t NsForFrames(std::int64_t frames) {
  const std::int64_t thirds = frames * 62500;
  return thirds / 3 + (thirds % 3 > 0 ? 1 : 0);
}
constexpr std::int64_t FramesInNs(std::int64_t ns) {
  const std::int64_t thirds = ns * 3;
  return thirds / 62500 - (thirds % 62500 < 0 ? 1 : 0);
}

// The PC's timer counts at 1193182 Hz; the speaker's pitch is that divided by a whole divisor.
inline constexpr std::uint32_t kPitDividend = 1193181;
inline constexpr double kPitClockHz = 1193182.0;

// The timer divisor a program's Sound(hz) sets (hz > 18, so it fits in 16 bits).
constexpr std::uint32_t PitDivisor(std::uint16_t hz) {
  return kPitDividend / hz;
}

// The pitch the speaker really sounds at with `divisor`.
constexpr double PitchHz(std::uint32_t divisor) {
  return kPitClockHz / divisor;
}

// A change of the speaker at a frame of the output stream.
struct SpeakerEvent {
  std::int64_t frame = 0;
  std::uint32_t divisor = 0;  // 0: speaker off

  friend bool operator==(const SpeakerEvent&, const SpeakerEvent&) = default;
};

// A lock-free ring of events from one producer (the program's thread) to one consumer (the
// audio callback). Neither side ever blocks or allocates after construction.
class SpeakerQueue {
 public:
  // Room for at least `capacity` events, rounded up to a power of two.
  explicit SpeakerQueue(std::size_t capacity);
  SpeakerQueue(const SpeakerQueue&) = delete;
  SpeakerQueue& operator=(const SpeakerQueue&) = delete;

  std::size_t Capacity() const { return slots_.size(); }

  // Producer side. Answers false, changing nothing, when the ring is full.
  bool Push(const SpeakerEvent& event);
  // Consumer side. Answers false when the ring is empty.
  bool Pop(SpeakerEvent& event);

 private:
  // Each index is written by one side only; apart, so the sides do not share a cache line.
  static constexpr std::size_t kLine = 64;

  std::vector<SpeakerEvent> slots_;
  std::size_t mask_;
  alignas(kLine) std::atomic<std::size_t> head_{0};  // next to pop; the consumer's
  alignas(kLine) std::atomic<std::size_t> tail_{0};  // next to push; the producer's
};

}  // namespace platform::machine
