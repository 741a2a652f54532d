#include "platform/platform.h"

#include <string>

namespace platform {

namespace {

class NoWindowTitle : public WindowTitle {
 public:
  void SetTitle(std::string_view) override {}
};

NoWindowTitle noWindowTitle;

}  // namespace

Platform::Platform(const Backend& backend, std::string arg)
    : graphics(backend.display, backend.text),
      keyboard(backend.keys),
      speaker(backend.speaker),
      clock(backend.clock),
      random(backend.clock),
      files(backend.files),
      text(backend.text),
      title(backend.title != nullptr ? *backend.title : noWindowTitle),
      argument(std::move(arg)) {}

void Platform::RuntimeError(int code, std::string_view place) {
  std::string line = "Runtime error " + std::to_string(code) + " at ";
  line += place;
  line += '.';
  // The screen first: a backend may show the error line in a box that waits for the user.
  graphics.WriteTextLine(line);
  text.WriteErrorLine(line);
  Halt(code);
}

}  // namespace platform
