#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// One answer to a question: the label of its button and the key that gives the same answer.
struct Answer {
  std::string_view label;
  char key;
};

// The text screen: lines for the user on standard output, reports on standard error.
class TextScreen {
 public:
  virtual ~TextScreen() = default;
  virtual void WriteLine(std::string_view line) = 0;
  virtual void WriteErrorLine(std::string_view line) = 0;
  // Puts the question in `lines` to the user with `answers`: the first is the one Return gives,
  // the last the one Esc or closing the question gives. Answers the key of the answer chosen,
  // or nullopt when the question has been written out to be answered with the keys.
  [[nodiscard]] virtual std::optional<char> Ask(std::span<const std::string> lines,
                                                std::span<const Answer> /*answers*/) {
    for (const std::string& line : lines) {
      WriteLine(line);
    }
    return std::nullopt;
  }
};

class StreamTextScreen : public TextScreen {
 public:
  StreamTextScreen(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  void WriteLine(std::string_view line) override { out_ << line << '\n' << std::flush; }
  void WriteErrorLine(std::string_view line) override { err_ << line << '\n' << std::flush; }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace platform
