/*
 * Puts text on the streams first and then, while boxes work, repeats it in message boxes. Plain
 * lines gather in pending_ until Flush, an error box or a question takes them, so boxes keep the
 * order of writing. A failed information box or question turns lineBoxes_ off for good, while
 * errorBoxes_ stays as constructed.
 */
#include "platform/message_boxes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <utility>

namespace platform {

bool StartedWithoutTerminal(int inputFd, int errorFd) {
  if (isatty(inputFd) != 0 || isatty(errorFd) != 0) {
    return false;
  }
  // Answers piped in or read from a file are a script's: it gets them as keys, as ever.
  struct stat input {};
  // A descriptor fstat cannot read, such as a closed one, counts as holding no answers.
  return fstat(inputFd, &input) != 0 || !(S_ISFIFO(input.st_mode) || S_ISREG(input.st_mode));
}

void BoxedText::WriteLine(std::string_view line) {
  out_ << line << '\n' << std::flush;
  if (lineBoxes_) {
    pending_.append(line);
    pending_ += '\n';
  }
}

void BoxedText::WriteErrorLine(std::string_view line) {
  err_ << line << '\n' << std::flush;
  if (errorBoxes_) {
    Flush();
    boxes_.Show(MessageBoxes::Kind::kError, std::string(line));
  }
}

std::optional<char> BoxedText::Ask(std::span<const std::string> lines,
                                   std::span<const Answer> answers) {
  for (const std::string& line : lines) {
    out_ << line << '\n';
  }
  out_ << std::flush;
  if (!lineBoxes_ || answers.empty()) {
    return std::nullopt;
  }
  // The lines that came just before belong to the question.
  std::string text = std::move(pending_);
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  pending_.clear();
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  text.pop_back();
  std::vector<std::string_view> labels;
  for (const Answer& answer : answers) {
    labels.push_back(answer.label);
  }
  const std::optional<int> chosen = boxes_.Ask(text, labels);
  if (!chosen) {
    lineBoxes_ = false;
    return std::nullopt;
  }
  if (*chosen < 0 || static_cast<std::size_t>(*chosen) >= answers.size()) {
    // A closed box (-1) counts as the last answer, the one Esc takes.
    return answers.back().key;
  }
  return answers[static_cast<std::size_t>(*chosen)].key;
}

void BoxedText::Flush() {
  if (pending_.empty()) {
    return;
  }
  std::string text = std::move(pending_);
  pending_.clear();
  // Pending text ends in '\n', so this drops only that.
  text.pop_back();
  if (!boxes_.Show(MessageBoxes::Kind::kInformation, text)) {
    lineBoxes_ = false;
  }
}

}  // namespace platform
