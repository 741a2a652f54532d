#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace music {

// One speaker tone. On disk a 3-byte record: the frequency low byte first, then the duration.
struct Note {
  std::uint16_t frequency = 0;  // Hz
  std::uint8_t duration = 0;    // ms
  friend bool operator==(const Note&, const Note&) = default;
};

inline constexpr std::size_t kNoteRecordSize = 3;
using NoteRecord = std::array<std::uint8_t, kNoteRecordSize>;

[[nodiscard]] NoteRecord EncodeNote(Note note);
[[nodiscard]] Note DecodeNote(std::span<const std::uint8_t, kNoteRecordSize> record);
// The bytes of a tune file holding `notes`, one record after the other.
[[nodiscard]] std::vector<std::uint8_t> EncodeNotes(std::span<const Note> notes);

// The tune a new tune file starts with: one short high beep, the bytes C4 09 05.
inline constexpr std::array<Note, 1> kNewTune = {{{2500, 5}}};

}  // namespace music
