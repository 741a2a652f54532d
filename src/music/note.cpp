/*
 * Converts notes to and from their file form, using shifts so that the byte order does not depend
 * on the machine.
 */
#include "music/note.h"

namespace music {

NoteRecord EncodeNote(Note note) {
  return {static_cast<std::uint8_t>(note.frequency & 0xFF),
          static_cast<std::uint8_t>(note.frequency >> 8), note.duration};
}

Note DecodeNote(std::span<const std::uint8_t, kNoteRecordSize> record) {
  // The bytes C4 09 give 196 + 9 * 256 = 2500 Hz.
  return {static_cast<std::uint16_t>(record[0] | (record[1] << 8)), record[2]};
}

std::vector<std::uint8_t> EncodeNotes(std::span<const Note> notes) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(notes.size() * kNoteRecordSize);
  for (const Note& note : notes) {
    const NoteRecord record = EncodeNote(note);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

}  // namespace music
