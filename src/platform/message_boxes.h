#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"

namespace platform {

// The desktop's message boxes, which need no window of the program's.
class MessageBoxes {
 public:
  enum class Kind { kInformation, kError };

  virtual ~MessageBoxes() = default;
  // Shows `text` until the user dismisses it; false when no box could be shown.
  virtual bool Show(Kind kind, const std::string& text) = 0;
  // Shows `text` with one button for each label, the first taken by Return and the last by Esc,
  // until one is chosen. The index of the button chosen, -1 when the box was closed without
  // one, nullopt when no box could be shown.
  [[nodiscard]] virtual std::optional<int> Ask(const std::string& text,
                                               std::span<const std::string_view> labels) = 0;
};

// Whether a program was started where no one can read its lines or type an answer, as from a
// file manager or a desktop entry: standard input and standard error are no terminals, and
// standard input (the null device, say) holds no answers a script could have put there.
[[nodiscard]] bool StartedWithoutTerminal(int inputFd, int errorFd);

// The text screen of a program that may have no terminal. Lines go to `out` and reports to
// `err` as ever. With `errorBoxes` each report also shows in an error box. With `lineBoxes` the
// lines written together also show in one information box, when Flush is called (before the
// program goes on to graphics or to keys, and when it ends), and questions are asked in a box
// with a button for each answer. Once a box cannot be shown, lines and questions stay on the
// text screen, questions answered with the keys.
class BoxedText : public TextScreen {
 public:
  BoxedText(std::ostream& out, std::ostream& err, MessageBoxes& boxes, bool lineBoxes,
            bool errorBoxes)
      : out_(out), err_(err), boxes_(boxes), lineBoxes_(lineBoxes), errorBoxes_(errorBoxes) {}

  void WriteLine(std::string_view line) override;
  void WriteErrorLine(std::string_view line) override;
  [[nodiscard]] std::optional<char> Ask(std::span<const std::string> lines,
                                        std::span<const Answer> answers) override;
  // Shows the lines written since the last box, if any.
  void Flush();

 private:
  std::ostream& out_;
  std::ostream& err_;
  MessageBoxes& boxes_;
  bool lineBoxes_;
  bool errorBoxes_;
  std::string pending_;  // lines for the next box, each ended by '\n'
};

}  // namespace platform
