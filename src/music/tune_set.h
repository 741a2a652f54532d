#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "music/note.h"
#include "music/tune_file.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/speaker.h"

namespace music {

inline constexpr int kTuneCount = 9;

// "Tolvo.T1".."Tolvo.T9", in the current directory.
[[nodiscard]] std::string TuneFileName(int k);

// Plays the notes in order, straight from one pitch to the next, then switches the speaker off.
void PlayTune(platform::Speaker& speaker, std::span<const Note> notes);

// The game's nine tunes and the one it played last. It reads the sound switch in place.
class TuneSet {
 public:
  TuneSet(platform::Speaker& speaker, platform::RandomSource& random, const std::uint8_t& soundOn);

  // Reads every slot from its file; a file that cannot be read is the run-time error stop.
  void LoadTuneSet(platform::Platform& platform);
  // With the sound on, plays a tune chosen at random other than the last one; with it off,
  // does nothing at all.
  void PlayRandomTune();

  std::array<Tune, kTuneCount + 1> tunes;  // slots 1..9; 0 unused
  std::uint8_t lastPlayed = 0;             // 0 until a tune has played

 private:
  platform::Speaker& speaker_;
  platform::RandomSource& random_;
  const std::uint8_t& soundOn_;
};

}  // namespace music
