#include "editors/tuneedit/tune_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "music/tune_file.h"
#include "music/tune_set.h"
#include "platform/record_file.h"
#include "platform/scan_codes.h"

namespace tuneedit {

namespace {

constexpr int kBlack = 0;
constexpr int kLightGreen = 10;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

constexpr std::uint16_t kHighestRaised = 20000;  // no higher note is raised
constexpr std::uint16_t kLowestLowered = 10;     // no lower note is lowered
constexpr std::uint16_t kFrequencyStep = 10;
constexpr std::uint8_t kLongestLengthened = 25;
constexpr std::uint8_t kShortestShortened = 1;

constexpr const char* kLoadPlace = "LoadTune";

// How far from a stroke a click still falls on it: the cursor mark's half size.
constexpr int kStrokeReach = 3;

constexpr editors::ExtendedKey kExtendedKeys[] = {
    {platform::scan::kUp, editors::kUp},
    {platform::scan::kDown, editors::kDown},
    {platform::scan::kLeft, editors::kLeft},
    {platform::scan::kRight, editors::kRight},
    {platform::scan::kPgUp, kPgUp},
    {platform::scan::kPgDn, kPgDn},
    {platform::scan::kIns, kIns},
    {platform::scan::kDel, kDel},
};

editors::EditorStyle Style() {
  editors::EditorStyle style;
  style.recordSize = music::kNoteRecordSize;
  style.extendedKeys = kExtendedKeys;
  // A key has to stand here as well as in Act, since the frame drops the others before Act sees
  // them.
  for (const editors::KeyCode code :
       {editors::KeyCode{'s'}, editors::KeyCode{'p'}, editors::kEsc, editors::kUp, editors::kDown,
        editors::kLeft, editors::kRight, kIns, kDel, kBackspace, kPgUp, kPgDn}) {
    style.allowedKeys += static_cast<char>(code);
  }
  // LoadTune may refuse a tune with a text message, which has to come before graphics starts.
  style.loadBeforeGraphics = true;
  style.closingQuestion = "Tune has been changed. Save to disk before exit? (Y/N)";
  style.questionY = kQuestionY;
  style.programName = "tuneedit";
  return style;
}

// How long a note lasts on the tune's time line.
TuneTime Length(const music::Note& note) {
  return TuneTime{note.duration};
}

// The new tune: one note of 2500 Hz and 5 ms.
EditorTune NewTune() {
  EditorTune tune;
  tune.Note(1) = music::kNewTune[0];
  tune.count = 1;
  tune.totalDuration = Length(music::kNewTune[0]);
  return tune;
}

}  // namespace

TuneEditor::TuneEditor(platform::Platform& platform) : frame(platform, Style()) {}

int TuneEditor::Run() {
  return frame.Run(*this);
}

void TuneEditor::MakeNewDocument() {
  tune = NewTune();
  SaveDocument();
}

void TuneEditor::SaveDocument() {
  music::WriteTuneFile(frame.platform, frame.DocumentName, tune.Notes());
}

void TuneEditor::LoadTune() {
  platform::RecordFile& file = frame.DocumentFile();
  file.Reset(kLoadPlace);
  tune.count = 0;
  tune.totalDuration = TuneTime{0};
  int count = 0;
  while (!file.Eof(kLoadPlace)) {
    ++count;
    if (count > kMaxNotes) {
      // The array holds 200 notes: a longer tune is refused, before graphics, untouched.
      file.Close(kLoadPlace);
      frame.platform.text.WriteLine("File '" + frame.DocumentName + "' holds more than " +
                                    std::to_string(kMaxNotes) + " notes.");
      frame.platform.text.WriteLine("A tune can have at most " + std::to_string(kMaxNotes) +
                                    " notes; the file is left as it is.");
      frame.platform.Halt(1);
    }
    music::NoteRecord record{};
    file.Read(record, kLoadPlace);
    tune.Note(count) = music::DecodeNote(record);
    tune.totalDuration += Length(tune.Note(count));
  }
  file.Close(kLoadPlace);
  tune.count = static_cast<std::uint8_t>(count);
  if (count == 0) {
    // Nothing to show: the new tune stands in, and reaches the file only when saved.
    tune = NewTune();
  }
}

void TuneEditor::DrawDocument() {
  previousCursorPosition = {600, 0};
  cursorNote = 1;
  cursorTime = TuneTime{0};
  ComputeScale();
  cursorPosition = NotePosition(tune.Note(1).frequency, TuneTime{0});
  DrawHelpLines();
  DrawTune();
  DrawCursorMark();
}

void TuneEditor::ComputeScale() {
  // The two start at the opposite ends of the range, so the first note sets both. The tests are
  // separate for the same reason: in a tune of one note it is the lowest and the highest at once.
  highestFrequency = 0;
  lowestFrequency = 65535;
  for (const music::Note& note : tune.Notes()) {
    if (note.frequency < lowestFrequency) {
      lowestFrequency = note.frequency;
    }
    if (note.frequency > highestFrequency) {
      highestFrequency = note.frequency;
    }
  }
}

Point TuneEditor::NotePosition(std::uint16_t frequency, TuneTime time) const {
  // The scales are 639 / total pixels per ms and 350 / range pixels per Hz (1 for a tune of
  // one pitch). They multiply after the products: time x (639 / total) would put the end of
  // some tunes one pixel short of the right edge, and the highest note of some ranges one
  // pixel below y = 20.
  const auto above = static_cast<std::uint16_t>(frequency - lowestFrequency);
  const int maxX = frame.platform.graphics.GetMaxX();
  const int x = static_cast<int>(
      std::trunc(static_cast<double>(time.count()) * maxX / ScaledDuration().count()));
  const int range = highestFrequency - lowestFrequency;
  const double rise = range == 0 ? above : static_cast<double>(above) * kPitchSpan / range;
  const int y = kLowestY - static_cast<int>(std::trunc(rise));
  return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

TuneTime TuneEditor::ScaledDuration() const {
  // A tune of no length is drawn on the scale of a 1 ms tune, all of it at the left edge.
  return tune.totalDuration == TuneTime{0} ? TuneTime{1} : tune.totalDuration;
}

void TuneEditor::DrawTune() {
  platform::Graphics& g = frame.platform.graphics;
  g.SetColor(kWhite);
  g.ClearViewPort();
  g.OutTextXY(0, 20, std::to_string(highestFrequency) + " Hz");
  g.OutTextXY(0, kLowestY, std::to_string(lowestFrequency) + " Hz");
  TuneTime t{0};
  int colour = kLightGreen;
  for (const music::Note& note : tune.Notes()) {
    const Point from = NotePosition(note.frequency, t);
    g.MoveTo(from.x, from.y);
    t += Length(note);
    const Point to = NotePosition(note.frequency, t);
    g.SetColor(colour);
    g.LineTo(to.x, to.y);
    colour = colour == kLightGreen ? kYellow : kLightGreen;
  }
  g.SetColor(kWhite);
  g.OutTextXY(0, 0, "Duration of tune: " + std::to_string(tune.totalDuration.count()) + " ms");
  DrawHelpLines();
}

void TuneEditor::DrawHelpLines() {
  frame.platform.graphics.SetColor(kWhite);
  const char* const help[] = {
      "S          : save tune",
      "P          : play tune",
      "Esc        : end program",
      "PgUp/Down  : move left/right",
      "Ins/Del    : insert/delete note",
      "Left/Right : in-/decrease the duration",
      "Up/Down    : in-/decrease the frequency",
  };
  frame.WriteLines(0, 390, help);
}

void TuneEditor::DrawCursorMark() {
  platform::Graphics& g = frame.platform.graphics;
  const Point& p = previousCursorPosition;
  // The old mark is erased before the new one is drawn, so a mark that stays in place or overlaps
  // the old one remains whole.
  g.SetColor(kBlack);
  g.Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
  const Point& c = cursorPosition;
  g.SetColor(kWhite);
  g.Rectangle(c.x - 3, c.y - 3, c.x + 3, c.y + 3);
  previousCursorPosition = cursorPosition;
}

void TuneEditor::MarkCursorNote() {
  cursorPosition = NotePosition(CursorNote().frequency, cursorTime);
  DrawCursorMark();
}

void TuneEditor::Redraw() {
  ComputeScale();
  DrawTune();
  MarkCursorNote();
}

void TuneEditor::RaiseFrequency() {
  // The bound applies to the note before the step: 19995 still goes up to 20005, while 20000
  // stays.
  if (CursorNote().frequency >= kHighestRaised) {
    return;
  }
  CursorNote().frequency = static_cast<std::uint16_t>(CursorNote().frequency + kFrequencyStep);
  Redraw();
}

void TuneEditor::LowerFrequency() {
  // A note of 11 Hz still goes down to 1, and 10 stays, so the subtraction cannot wrap below zero.
  if (CursorNote().frequency <= kLowestLowered) {
    return;
  }
  CursorNote().frequency = static_cast<std::uint16_t>(CursorNote().frequency - kFrequencyStep);
  Redraw();
}

void TuneEditor::LengthenNote() {
  // A note loaded with a longer duration than this keeps it and can still be shortened.
  if (CursorNote().duration >= kLongestLengthened) {
    return;
  }
  ++CursorNote().duration;
  ++tune.totalDuration;
  Redraw();
}

void TuneEditor::ShortenNote() {
  // Stops at 1 ms, so shortening never makes a note of no length, which would have no stroke to
  // see.
  if (CursorNote().duration <= kShortestShortened) {
    return;
  }
  --CursorNote().duration;
  --tune.totalDuration;
  Redraw();
}

void TuneEditor::PreviousNote() {
  if (cursorNote == 1) {
    return;
  }
  --cursorNote;
  cursorTime -= Length(CursorNote());
  MarkCursorNote();
}

void TuneEditor::NextNote() {
  if (cursorNote == tune.count) {
    return;
  }
  cursorTime += Length(CursorNote());
  ++cursorNote;
  MarkCursorNote();
}

void TuneEditor::InsertNote() {
  if (tune.count == kMaxNotes) {
    return;
  }
  // From the last note down, so that nothing is overwritten.
  for (int i = tune.count; i >= cursorNote; --i) {
    tune.Note(i + 1) = tune.Note(i);
  }
  tune.totalDuration += Length(CursorNote());
  ++tune.count;
  Redraw();
}

void TuneEditor::DeleteNote() {
  if (tune.count == 1) {
    return;
  }
  tune.totalDuration -= Length(CursorNote());
  for (int i = cursorNote; i < tune.count; ++i) {
    tune.Note(i) = tune.Note(i + 1);
  }
  --tune.count;
  ComputeScale();
  DrawTune();
  if (cursorNote > tune.count) {
    --cursorNote;
    cursorTime -= Length(CursorNote());
  }
  MarkCursorNote();
}

void TuneEditor::PlayWholeTune() {
  music::PlayTune(frame.platform.speaker, tune.Notes());
}

void TuneEditor::Act(editors::KeyCode key) {
  switch (key) {
    case editors::kUp:
      RaiseFrequency();
      break;
    case editors::kDown:
      LowerFrequency();
      break;
    case editors::kRight:
      LengthenNote();
      break;
    case editors::kLeft:
      ShortenNote();
      break;
    case kIns:
      InsertNote();
      break;
    case kDel:
    case kBackspace:
      DeleteNote();
      break;
    case kPgUp:
      PreviousNote();
      // Moving and playing leave the tune as it is, so they return here and do not reach the line
      // that sets Changed.
      return;
    case kPgDn:
      NextNote();
      return;
    case 'p':
      PlayWholeTune();
      return;
    default:
      return;
  }
  // Also when a bound stopped the change.
  frame.Changed = true;
}

int TuneEditor::NoteAt(int x, int y) const {
  int found = 0;
  int nearest = kStrokeReach + 1;
  TuneTime t{0};
  for (int i = 1; i <= tune.count; ++i) {
    const music::Note& note = tune.Note(i);
    const Point from = NotePosition(note.frequency, t);
    t += Length(note);
    const Point to = NotePosition(note.frequency, t);
    const int dx = x < from.x ? from.x - x : (x > to.x ? x - to.x : 0);
    const int distance = std::max(dx, std::abs(y - from.y));
    // On a tie the earlier note: strokes meet end to start.
    if (distance < nearest) {
      nearest = distance;
      found = i;
    }
  }
  return found;
}

void TuneEditor::OnPointer(const platform::PointerEvent& event) {
  if (event.kind != platform::PointerEvent::Kind::kPress) {
    return;
  }
  // A note found lies within 1..tune.count, so neither end of the tune stops the steps below
  // before they arrive.
  const int target = NoteAt(event.x, event.y);
  if (target == 0) {
    return;
  }
  // One note at a time, as the keys go, so the screen is what they would leave.
  while (cursorNote < target) {
    NextNote();
  }
  while (cursorNote > target) {
    PreviousNote();
  }
}

int RunTuneedit(platform::Platform& platform) {
  return platform::RunProgram(platform, [&] {
    // Made inside the lambda, so that building the editor also happens under RunProgram.
    TuneEditor editor(platform);
    return editor.Run();
  });
}

}  // namespace tuneedit
