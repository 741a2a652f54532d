#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "music/note.h"
#include "platform/platform.h"

namespace music {

// The most notes the game's form of a tune holds: its last note index is 8 bits.
inline constexpr std::size_t kMaxTuneNotes = 256;

// A tune as the game holds it: the index of its last note (notes - 1) and exactly that many
// notes plus one, in playing order.
struct Tune {
  std::uint8_t lastNoteIndex = 0;
  std::vector<Note> notes;
};

// Reads a tune file in two passes, counting its whole records first so the notes are allocated
// once at their size. A file of more than 256 notes is read as its first 256. A file without a
// whole record, a missing or an unreadable one is the run-time error stop (100, 2, 5). The file
// is opened for reading only.
[[nodiscard]] Tune ReadTuneFile(platform::Platform& platform, const std::string& name);

// Creates the file anew (replacing any old one) holding `notes`, one record each.
void WriteTuneFile(platform::Platform& platform, const std::string& name,
                   std::span<const Note> notes);

}  // namespace music
