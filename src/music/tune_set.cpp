/*
 * Loads the numbered tunes and plays them through the speaker, remembering the last slot played.
 * Until LoadTuneSet has run the slots hold no notes, and playing one only switches the speaker
 * off.
 */
#include "music/tune_set.h"

namespace music {

std::string TuneFileName(int k) {
  return "Tolvo.T" + std::to_string(k);
}

void PlayTune(platform::Speaker& speaker, std::span<const Note> notes) {
  for (const Note& note : notes) {
    speaker.Sound(note.frequency);
    speaker.Delay(note.duration);
  }
  speaker.NoSound();
}

TuneSet::TuneSet(platform::Speaker& speaker, platform::RandomSource& random,
                 const std::uint8_t& soundOn)
    : speaker_(speaker), random_(random), soundOn_(soundOn) {}

void TuneSet::LoadTuneSet(platform::Platform& platform) {
  for (int k = 1; k <= kTuneCount; ++k) {
    tunes[k] = ReadTuneFile(platform, TuneFileName(k));
  }
  lastPlayed = 0;
}

void TuneSet::PlayRandomTune() {
  if (soundOn_ == 0) {
    return;
  }
  std::uint8_t k = 0;
  // Draws again while the slot repeats; lastPlayed 0 matches no slot, so the first draw after
  // loading stands.
  do {
    k = static_cast<std::uint8_t>(random_.Random(kTuneCount) + 1);
  } while (k == lastPlayed);
  lastPlayed = k;
  PlayTune(speaker_, tunes[k].notes);
}

}  // namespace music
