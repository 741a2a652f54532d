#pragma once

#include <new>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_service.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "platform/window_title.h"

namespace platform {

// The services a backend supplies.
struct Backend {
  Display& display;
  KeySource& keys;
  Speaker& speaker;
  Clock& clock;
  FileService& files;
  TextScreen& text;
  WindowTitle* title = nullptr;  // none: the program has no window to name
};

// Everything a program gets from "the machine". Each program is a function over one of these.
class Platform {
 public:
  // `argument` is the first command-line argument, empty when there is none.
  Platform(const Backend& backend, std::string argument);
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  Graphics graphics;
  KeyboardPort keyboard;
  Speaker& speaker;
  Clock& clock;
  SeededRandom random;
  FileService& files;
  TextScreen& text;
  WindowTitle& title;
  const std::string argument;

  // Ends the program with `status`.
  [[noreturn]] void Halt(int status) { platform::Halt(status); }
  // The run-time error stop: "Runtime error N at PLACE." on standard error, and on the graphics
  // screen when graphics is on; the program ends with status N.
  [[noreturn]] void RuntimeError(int code, std::string_view place);
};

// Runs a program's body and answers its exit status: what it returns, what a Halt or run-time
// error stop gives, or 203 when memory ran out.
template <typename Body>
[[nodiscard]] int RunProgram(Platform& platform, Body&& body) {
  try {
    try {
      return body();
    } catch (const std::bad_alloc&) {
      platform.RuntimeError(203, "memory allocation");
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace platform
