#include "music/tune_file.h"

#include "platform/record_file.h"

namespace music {

namespace {

constexpr const char* kReadPlace = "ReadTuneFile";
constexpr const char* kWritePlace = "WriteTuneFile";

}  // namespace

Tune ReadTuneFile(platform::Platform& platform, const std::string& name) {
  platform::RecordFile file(platform, name, kNoteRecordSize, platform::Access::kReadOnly);
  file.Reset(kReadPlace);
  // Counting stops at 256 rather than wrapping, so a longer file cannot pass for a short one.
  NoteRecord scratch{};
  std::size_t count = 0;
  while (count < kMaxTuneNotes && !file.Eof(kReadPlace)) {
    file.Read(scratch, kReadPlace);
    ++count;
  }

  Tune tune;
  // With no record the index wraps to 255, and the first read below stops with 100.
  tune.lastNoteIndex = static_cast<std::uint8_t>(count - 1);
  tune.notes.resize(std::size_t{tune.lastNoteIndex} + 1);

  file.Reset(kReadPlace);
  for (Note& note : tune.notes) {
    file.Read(scratch, kReadPlace);
    note = DecodeNote(scratch);
  }
  file.Close(kReadPlace);
  return tune;
}

void WriteTuneFile(platform::Platform& platform, const std::string& name,
                   std::span<const Note> notes) {
  platform::RecordFile file(platform, name, kNoteRecordSize);
  file.Rewrite(kWritePlace);
  for (const Note& note : notes) {
    file.Write(EncodeNote(note), kWritePlace);
  }
  file.Close(kWritePlace);
}

}  // namespace music
