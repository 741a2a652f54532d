// tuneedit over a file and a run of keys, through to a save, with every save read back and the
// editor's own bookkeeping checked at the end.
//
// Input: part 1 is the keys (see PressKeys); after them come "y" (for the question whether to
// make a missing file), "s", Esc and "y" (for the question whether to save), so that a run ends
// with the tune saved unless the keys say otherwise. Part 2 is the tune file; without a part 2
// there is no such file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editors/tuneedit/tune_editor.h"
#include "fuzz/fuzz_support.h"
#include "music/note.h"
#include "music/tune_file.h"

namespace {

using fuzzing::Bytes;
using Notes = std::vector<music::Note>;

constexpr const char* kName = "tune.t";

Notes NotesOf(const tuneedit::EditorTune& tune) {
  return Notes(tune.Notes().begin(), tune.Notes().end());
}

// The sum of the durations of notes first..last, as the editor keeps it in 16 bits.
tuneedit::TuneTime Duration(const tuneedit::EditorTune& tune, int first, int last) {
  std::uint16_t sum = 0;
  for (int i = first; i <= last; ++i) {
    sum = static_cast<std::uint16_t>(sum + tune.Note(i).duration);
  }
  return tuneedit::TuneTime{sum};
}

// Runs the editor over the machine; answers the exit status. `editor` stays for a look.
int Run(fuzzing::FuzzMachine& m, std::optional<tuneedit::TuneEditor>& editor) {
  return platform::RunProgram(m.platform, [&] {
    editor.emplace(m.platform);
    return editor->Run();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzzing::SplitParts(data, size);
  const bool given = parts.size() > 1;
  const Bytes original = given ? fuzzing::ToBytes(parts[1]) : Bytes{};
  const std::size_t records = original.size() / music::kNoteRecordSize;

  fuzzing::FuzzMachine m(kName);
  if (given) {
    m.files.Put(kName, original);
  }
  fuzzing::PressKeys(m.keys, parts[0]);
  m.keys.Type("ys\x1by");

  // What the editor held at each save: the saved file must hold just that.
  std::optional<tuneedit::TuneEditor> editor;
  std::optional<Notes> saved;
  m.files.onCommit = [&](const std::string& name) {
    FUZZ_CHECK(name == kName);
    const Notes notes = NotesOf(editor->tune);
    FUZZ_CHECK(!notes.empty() && notes.size() <= tuneedit::kMaxNotes);
    FUZZ_CHECK(*m.files.Find(name) == music::EncodeNotes(notes));
    saved = notes;
  };

  const int status = Run(m, editor);
  switch (status) {
    case 0:
      break;
    case 1:  // a file of more than 200 notes, refused untouched
      FUZZ_CHECK(given && records > tuneedit::kMaxNotes);
      FUZZ_CHECK(m.files.commits == 0 && *m.files.Find(kName) == original);
      return 0;
    case 2:  // making the missing file was declined
      FUZZ_CHECK(!given && m.files.Find(kName) == nullptr);
      return 0;
    default:
      fuzzing::Fail(("tuneedit ended with status " + std::to_string(status)).c_str(), __FILE__,
                    __LINE__);
  }
  FUZZ_CHECK(!given || records <= tuneedit::kMaxNotes);

  // The editor's sums and cursor agree with its notes.
  const tuneedit::TuneEditor& e = *editor;
  FUZZ_CHECK(e.tune.count >= 1 && e.tune.count <= tuneedit::kMaxNotes);
  FUZZ_CHECK(e.tune.totalDuration == Duration(e.tune, 1, e.tune.count));
  FUZZ_CHECK(e.cursorNote >= 1 && e.cursorNote <= e.tune.count);
  FUZZ_CHECK(e.cursorTime == Duration(e.tune, 1, e.cursorNote - 1));
  std::uint16_t highest = 0;
  std::uint16_t lowest = 65535;
  for (const music::Note& note : e.tune.Notes()) {
    highest = std::max(highest, note.frequency);
    lowest = std::min(lowest, note.frequency);
  }
  FUZZ_CHECK(e.highestFrequency == highest && e.lowestFrequency == lowest);

  if (!saved) {
    FUZZ_CHECK(*m.files.Find(kName) == original);
    return 0;
  }

  // The saved tune reads back, in the game and in the editor.
  const Bytes file = *m.files.Find(kName);
  fuzzing::FuzzMachine again(kName);
  again.files.Put(kName, file);
  again.keys.Type("\x1b");
  std::optional<tuneedit::TuneEditor> reread;
  FUZZ_CHECK(Run(again, reread) == 0);
  FUZZ_CHECK(NotesOf(reread->tune) == *saved);
  FUZZ_CHECK(*again.files.Find(kName) == file);
  const int read = platform::RunProgram(again.platform, [&] {
    FUZZ_CHECK(music::ReadTuneFile(again.platform, kName).notes == *saved);
    return 0;
  });
  FUZZ_CHECK(read == 0);
  return 0;
}
