// The game's tune set as it reads it, then every tune played, and tunes picked at random as the
// game plays them, on a speaker whose notes cost nothing.
//
// Input: the parts are Tolvo.T1 .. Tolvo.T9 in that order; a file with no part is the default
// data set's.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "music/note.h"
#include "music/tune_file.h"
#include "music/tune_set.h"
#include "platform/dos_errors.h"

namespace {

using fuzzing::Bytes;

// The notes the game ought to hold for a tune file: its whole records, at most 256.
bool HoldsFile(const music::Tune& tune, const Bytes& file) {
  const std::size_t count = std::min(file.size() / music::kNoteRecordSize, music::kMaxTuneNotes);
  if (tune.notes.size() != count || std::size_t{tune.lastNoteIndex} + 1 != count) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = file.data() + i * music::kNoteRecordSize;
    const music::Note note = tune.notes[i];
    if (note.frequency != record[0] + 256 * record[1] || note.duration != record[2]) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzzing::SplitParts(data, size);
  fuzzing::FuzzMachine m;
  bool anyEmpty = false;
  for (int k = 1; k <= music::kTuneCount; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const std::string name = music::TuneFileName(k);
    Bytes file = i < parts.size() ? fuzzing::ToBytes(parts[i]) : fuzzing::DefaultFile(name);
    anyEmpty = anyEmpty || file.size() < music::kNoteRecordSize;
    m.files.Put(name, std::move(file));
  }

  const std::uint8_t soundOn = 1;
  music::TuneSet set(m.platform.speaker, m.platform.random, soundOn);
  const int status = platform::RunProgram(m.platform, [&] {
    set.LoadTuneSet(m.platform);
    FUZZ_CHECK(set.lastPlayed == 0);
    for (int k = 1; k <= music::kTuneCount; ++k) {
      const music::Tune& tune = set.tunes[static_cast<std::size_t>(k)];
      FUZZ_CHECK(HoldsFile(tune, *m.files.Find(music::TuneFileName(k))));

      // Every note sounds for its length (those of 18 Hz and below do not change the pitch),
      // then the speaker goes off.
      fuzzing::SilentSpeaker& s = m.speaker;
      s.tones = s.offs = s.delayed = 0;
      music::PlayTune(s, tune.notes);
      std::uint64_t tones = 0;
      std::uint64_t length = 0;
      for (const music::Note& note : tune.notes) {
        tones += note.frequency > 18 ? 1 : 0;
        length += note.duration;
      }
      FUZZ_CHECK(s.tones == tones && s.delayed == length && s.offs == 1);
    }
    // The game never plays the same tune twice running.
    m.platform.random.Randomize();
    std::uint8_t last = 0;
    for (int n = 0; n < 12; ++n) {
      set.PlayRandomTune();
      FUZZ_CHECK(set.lastPlayed >= 1 && set.lastPlayed <= music::kTuneCount);
      FUZZ_CHECK(set.lastPlayed != last);
      last = set.lastPlayed;
    }
    return 0;
  });
  // A file without a whole note is the run-time error stop.
  FUZZ_CHECK(status == (anyEmpty ? platform::kReadPastEnd : 0));
  return 0;
}
