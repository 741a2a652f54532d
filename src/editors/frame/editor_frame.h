#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/record_file.h"

namespace editors {

// One byte per key: its character (letters folded to lower case), one of the cursor codes
// below, or the second code of an extended key the editor's table does not list.
using KeyCode = std::uint8_t;

inline constexpr KeyCode kEsc = 27;
inline constexpr KeyCode kUp = 14;
inline constexpr KeyCode kDown = 15;
inline constexpr KeyCode kLeft = 16;
inline constexpr KeyCode kRight = 17;

// The longest file name taken; a longer one is refused rather than cut short to another name.
inline constexpr std::size_t kMaxNameLength = 250;

// One row of an editor's table of extended keys.
struct ExtendedKey {
  std::uint8_t secondCode;
  KeyCode code;
};

// "A".."Z" become "a".."z"; every other code stays.
[[nodiscard]] KeyCode FoldLetter(KeyCode code);

// What an editor plugs into the frame: its document and what it does with it.
class Document {
 public:
  virtual ~Document() = default;
  // Makes the empty document and saves it; graphics is on.
  virtual void MakeNewDocument() = 0;
  virtual void LoadDocument() = 0;
  virtual void SaveDocument() = 0;
  // Draws the editor's screen and its cursor.
  virtual void DrawDocument() = 0;
  // A key of the editor's set other than Esc and "s"; may set the frame's Changed.
  virtual void Act(KeyCode key) = 0;
  // A click or drag of the mouse, in screen pixels; may set the frame's Changed. An editor
  // without a use for the mouse ignores it.
  virtual void OnPointer(const platform::PointerEvent& /*event*/) {}
};

// The editor's choices for the frame.
struct EditorStyle {
  std::size_t recordSize = 1;                 // of the document file
  std::span<const ExtendedKey> extendedKeys;  // second codes with codes of their own
  std::string allowedKeys;                    // the edit loop's keys; Esc and "s" among them
  bool loadBeforeGraphics = false;            // load first, then start graphics
  std::string closingQuestion;                // asked on leaving a changed document
  int questionY = 0;                          // the question's row, in pixels
  std::string programName;                    // in the window's title
};

// The frame both editors run in: the file name, the offer to make a missing file, graphics,
// keys, the edit loop and the question about unsaved changes.
class EditorFrame {
 public:
  EditorFrame(platform::Platform& platform, EditorStyle style);

  // The whole run of an editor over `document`; answers the exit status of a normal end. The
  // other ends (no name, a declined file, a run-time error) end the program on the way.
  [[nodiscard]] int Run(Document& document);

  // Takes the document's name from the command line and binds the file to it; with no name, or
  // one longer than 250 characters, says so and ends the program with status 1.
  void FetchFileName();
  // Whether the document's file can be opened for reading. A missing file (or directory) is
  // not there; any other failure, such as a file that may not be read, is the run-time error
  // stop, so such a file is never offered to be made anew.
  [[nodiscard]] bool FileExists();
  void StartGraphics();
  // Waits for a key and answers its code.
  [[nodiscard]] KeyCode ReadEditorKey();
  // The first key in `allowed`; other keys are dropped. `allowed` must not be empty.
  [[nodiscard]] KeyCode ReadAllowedKey(std::string_view allowed);

  [[nodiscard]] platform::RecordFile& DocumentFile() { return *documentFile_; }

  // The window's title for the document: its name and the program's, the name marked with a
  // "*" while there are unsaved changes.
  [[nodiscard]] std::string Title() const;

  // Writes `lines` one under the other from (x, y) in the drawing colour, a line every 10
  // pixels, as the editors' 8 x 8 text stands.
  void WriteLines(int x, int y, std::span<const char* const> lines);

  std::string DocumentName;
  bool Changed = false;
  bool Finished = false;

  platform::Platform& platform;

 private:
  void OfferToMake(Document& document);
  // The answer to a yes-or-no question, typed: "y" or "n".
  KeyCode ReadAnswer();
  void EditLoop(Document& document);
  void End(Document& document);
  // Shows the title again if Changed has changed since it was shown.
  void ShowTitle();

  EditorStyle style_;
  std::optional<platform::RecordFile> documentFile_;
  std::optional<bool> titleChanged_;  // Changed as the title shows it; none before it is shown
};

}  // namespace editors
