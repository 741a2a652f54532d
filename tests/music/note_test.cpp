/*
 * Checks the three-byte note record in both directions: single notes are encoded and decoded
 * again, then runs of notes are encoded into one string of bytes.
 */
#include "music/note.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using music::Note;
using Bytes = std::vector<std::uint8_t>;

TEST(NoteRecord, LowByteOfTheFrequencyFirstThenTheDuration) {
  struct Case {
    Note note;
    Bytes record;
  };
  // 2500 is 0x09C4, so its bytes are C4 09. The pair 0x00FF and 0xFF00 would come out exchanged if
  // the byte order were wrong.
  const Case cases[] = {
      {{2500, 5}, {0xC4, 0x09, 0x05}},      {{0, 0}, {0x00, 0x00, 0x00}},
      {{0x1234, 0xFF}, {0x34, 0x12, 0xFF}}, {{65535, 128}, {0xFF, 0xFF, 0x80}},
      {{0x00FF, 1}, {0xFF, 0x00, 0x01}},    {{0xFF00, 2}, {0x00, 0xFF, 0x02}},
  };
  for (const Case& c : cases) {
    const music::NoteRecord record = music::EncodeNote(c.note);
    EXPECT_EQ(Bytes(record.begin(), record.end()), c.record) << c.note.frequency;
    EXPECT_EQ(music::DecodeNote(record), c.note) << c.note.frequency;
  }
}

TEST(NoteRecord, NotesBackToBackWithNothingAround) {
  EXPECT_EQ(music::EncodeNotes(music::kNewTune), (Bytes{0xC4, 0x09, 0x05}));
  // 440 is 0x01B8 and 880 is 0x0370.
  const Note notes[] = {{440, 20}, {19, 0}, {880, 255}};
  EXPECT_EQ(music::EncodeNotes(notes), (Bytes{0xB8, 0x01, 20, 0x13, 0x00, 0, 0x70, 0x03, 255}));
  EXPECT_EQ(music::EncodeNotes({}), Bytes{});
}

}  // namespace
