#pragma once

#include <ostream>
#include <string_view>

namespace platform {

// The text screen: lines for the user on standard output, reports on standard error.
class TextScreen {
 public:
  virtual ~TextScreen() = default;
  virtual void WriteLine(std::string_view line) = 0;
  virtual void WriteErrorLine(std::string_view line) = 0;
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
