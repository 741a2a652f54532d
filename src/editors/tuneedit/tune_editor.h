#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

#include "editors/frame/editor_frame.h"
#include "music/note.h"
#include "platform/platform.h"

namespace tuneedit {

// The most notes the editor holds.
inline constexpr int kMaxNotes = 200;

// The editor's keys beyond the frame's cursor codes.
inline constexpr editors::KeyCode kIns = 1;
inline constexpr editors::KeyCode kPgUp = 2;
inline constexpr editors::KeyCode kPgDn = 3;
inline constexpr editors::KeyCode kBackspace = 8;
inline constexpr editors::KeyCode kDel = 20;

// Where things stand on the screen.
inline constexpr int kLowestY = 370;  // the lowest pitch; the highest is kPitchSpan above
inline constexpr int kPitchSpan = 350;
inline constexpr int kQuestionY = 150;

// A time along the tune, in the 16 bits the editor sums it in.
using TuneTime = std::chrono::duration<std::uint16_t, std::milli>;

// A screen position in pixels.
struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The editor's tune: notes 1..count of a fixed array, and the sum of their durations.
struct EditorTune {
  std::array<music::Note, kMaxNotes + 1> notes{};  // [0] unused
  std::uint8_t count = 0;
  TuneTime totalDuration{};

  [[nodiscard]] music::Note& Note(int i) { return notes[static_cast<std::size_t>(i)]; }
  [[nodiscard]] const music::Note& Note(int i) const { return notes[static_cast<std::size_t>(i)]; }
  [[nodiscard]] std::span<const music::Note> Notes() const {
    return std::span<const music::Note>(notes).subspan(1, count);
  }
};

// The tune editor: the tune as a graph of strokes, time to the right and pitch upwards, with a
// cursor mark on one note.
class TuneEditor : public editors::Document {
 public:
  explicit TuneEditor(platform::Platform& platform);

  // The whole run, as the frame leads it; answers the exit status of a normal end.
  [[nodiscard]] int Run();

  void MakeNewDocument() override;
  void LoadDocument() override { LoadTune(); }
  void SaveDocument() override;
  void DrawDocument() override;
  void Act(editors::KeyCode key) override;
  // A click on a note's stroke moves the cursor to that note, as PgUp and PgDn would.
  void OnPointer(const platform::PointerEvent& event) override;
  // The note whose stroke passes nearest to screen pixel (x, y), within the cursor mark's
  // reach of it; 0 when none does.
  [[nodiscard]] int NoteAt(int x, int y) const;

  // Reads the file into the tune. A file of more than 200 notes is refused, and one without a
  // whole note is taken as the new tune.
  void LoadTune();
  // The highest and lowest frequency, from which, with the total duration, the view's scales
  // follow.
  void ComputeScale();
  // Where frequency f at time t stands in the view.
  [[nodiscard]] Point NotePosition(std::uint16_t frequency, TuneTime time) const;
  void DrawTune();
  void DrawHelpLines();
  // Blanks the mark where it was last drawn and draws it at the cursor position.
  void DrawCursorMark();

  void RaiseFrequency();
  void LowerFrequency();
  void LengthenNote();
  void ShortenNote();
  void PreviousNote();
  void NextNote();
  void InsertNote();
  void DeleteNote();
  void PlayWholeTune();

  editors::EditorFrame frame;
  EditorTune tune;
  std::uint16_t highestFrequency = 0;
  std::uint16_t lowestFrequency = 0;
  std::uint16_t cursorNote = 1;
  TuneTime cursorTime{};
  Point cursorPosition;
  Point previousCursorPosition{600, 0};

 private:
  [[nodiscard]] music::Note& CursorNote() { return tune.Note(cursorNote); }
  // The total duration the time scale divides 639 by: never 0.
  [[nodiscard]] TuneTime ScaledDuration() const;
  // The end of every change to the tune: the view drawn anew and the mark on the cursor note.
  void Redraw();
  void MarkCursorNote();
};

// The program: tuneedit FILE.
[[nodiscard]] int RunTuneedit(platform::Platform& platform);

}  // namespace tuneedit
