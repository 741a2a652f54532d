#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editors/tuneedit/tune_editor.h"
#include "music/note.h"
#include "music/tune_bytes.h"
#include "platform/file_service.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "support/editor_platform.h"
#include "support/editor_questions.h"
#include "support/key_strokes.h"
#include "support/memory_files.h"
#include "support/same_screen.h"
#include "support/stepped_keys.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace tuneedit::rig {

using music::Note;
using music::fixtures::FileBytes;
using platform::Framebuffer;
using platform::KeyStroke;
using testing_support::SameScreen;
using Notes = std::vector<Note>;

using testing_support::Ext;
using testing_support::Join;
using testing_support::kBackspaceKey;
using testing_support::kDelKey;
using testing_support::kDownKey;
using testing_support::kEscKey;
using testing_support::Key;
using testing_support::Keys;
using testing_support::kInsKey;
using testing_support::kLeftKey;
using testing_support::kPgDnKey;
using testing_support::kPgUpKey;
using testing_support::kRightKey;
using testing_support::kTuneQuestion;
using testing_support::kUpKey;
using testing_support::Repeat;
using testing_support::WithQuestion;

inline constexpr const char* kFileName = "a.tune";
inline const std::string kNewTuneBytes("\xC4\x09\x05", 3);

inline std::string Offer() {
  return std::string("File '") + kFileName + "' doesn't exist.\nMake this file? (Y/N)\n";
}

// Seven notes of three pitches, 7 ms in all: x = 0, 182, 456, 639 and y = 370, 20, 219, where
// truncating and rounding differ.
inline const Notes kThreeNotes = {{1000, 2}, {1700, 3}, {1303, 2}};

// `count` notes, no two neighbours alike.
inline Notes ManyNotes(int count) {
  Notes notes;
  for (int i = 0; i < count; ++i) {
    notes.push_back(
        {static_cast<std::uint16_t>(1000 + 10 * (i % 37)), static_cast<std::uint8_t>(1 + i % 25)});
  }
  return notes;
}

// tuneedit run on "a.tune" in a directory of its own, with keys handed over in groups.
struct Tuneedit : testing_support::EditorPlatform {
  Tuneedit() : EditorPlatform(kFileName) {}

  int Run() { return RunTuneedit(platform); }

  void WriteFile(const std::string& bytes) const { dir.Write(kFileName, bytes); }
  void WriteNotes(const Notes& notes) const { WriteFile(FileBytes(notes)); }
  std::string File() const { return dir.Read(kFileName); }
  const Framebuffer& Screen() const { return platform.graphics.Frame(); }
  const Framebuffer& ScreenAt(std::size_t i) const { return keys.screens().at(i); }
};

using testing_support::CleanScreen;

struct Stroke {
  int x1, x2, y;
};
struct Mark {
  int x, y;
};

// What the editor shows: the labels, the strokes of the notes in alternating colours from light
// green, the help lines and the cursor mark. `marks` are the cursor positions since the view
// was drawn, in order: each mark is blanked in black as the next is drawn in white.
struct View {
  int duration;
  int highest;
  int lowest;
  std::vector<Stroke> strokes;
  std::vector<Mark> marks;
};

inline const char* const kHelp[] = {
    "S          : save tune",
    "P          : play tune",
    "Esc        : end program",
    "PgUp/Down  : move left/right",
    "Ins/Del    : insert/delete note",
    "Left/Right : in-/decrease the duration",
    "Up/Down    : in-/decrease the frequency",
};

inline Framebuffer Draw(const View& v) {
  CleanScreen clean;
  platform::Graphics& g = clean.g;
  g.SetColor(15);
  g.OutTextXY(0, 20, std::to_string(v.highest) + " Hz");
  g.OutTextXY(0, 370, std::to_string(v.lowest) + " Hz");
  int colour = 10;
  for (const Stroke& s : v.strokes) {
    g.SetColor(colour);
    g.MoveTo(s.x1, s.y);
    g.LineTo(s.x2, s.y);
    colour = colour == 10 ? 14 : 10;
  }
  g.SetColor(15);
  g.OutTextXY(0, 0, "Duration of tune: " + std::to_string(v.duration) + " ms");
  for (int i = 0; i < 7; ++i) {
    g.OutTextXY(0, 390 + 10 * i, kHelp[i]);
  }
  for (std::size_t i = 0; i < v.marks.size(); ++i) {
    const Mark& m = v.marks[i];
    g.SetColor(i + 1 < v.marks.size() ? 0 : 15);
    g.Rectangle(m.x - 3, m.y - 3, m.x + 3, m.y + 3);
  }
  return g.Frame();
}

// The screen at start-up: the mark on note 1, at time 0.
inline View StartView(int duration, int highest, int lowest, std::vector<Stroke> strokes,
                      Mark first) {
  return {duration, highest, lowest, std::move(strokes), {{600, 0}, first}};
}

inline View NewTuneView() {
  return StartView(5, 2500, 2500, {{0, 639, 370}}, {0, 370});
}

inline View ThreeNotesView(std::vector<Mark> marks) {
  return {7, 1700, 1000, {{0, 182, 370}, {182, 456, 20}, {456, 639, 219}}, std::move(marks)};
}

}  // namespace tuneedit::rig
