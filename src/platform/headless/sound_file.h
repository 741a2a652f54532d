#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::headless {

// A change of the speaker at a virtual millisecond of the run.
struct SpeakerChange {
  std::uint64_t ms = 0;
  std::uint16_t hz = 0;  // 0: off
};

// How long the sound goes on after the last change, for the filters to ring out.
inline constexpr std::uint64_t kSoundTailMs = 250;

// Writes the speaker's sound as the window plays it (the same renderer, at 48 kHz, mono, 16
// bits) as a WAV file: from the run's start to kSoundTailMs after the last change, each change
// at its millisecond's first frame. Answers false with a reason in `error`.
bool WriteSoundWav(const std::string& path, std::span<const SpeakerChange> changes,
                   std::string& error);

}  // namespace platform::headless
