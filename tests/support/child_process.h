#pragma once

#include <optional>
#include <string>
#include <vector>

#include "child_process/child_process.h"
#include "platform/framebuffer.h"

namespace testing_support {

// A program the tests start, by the launcher the soak uses too; a class of this namespace, so
// that the helpers below are found for it by name.
class ChildProcess : public child_process::ChildProcess {
 public:
  using child_process::ChildProcess::ChildProcess;
};

using child_process::RunToEnd;

// A virtual X server for window tests, on a free display number; none where TOLVO_NO_WINDOWS
// says why there are to be no windows (a package build), so that its window tests skip.
class VirtualDisplay {
 public:
  VirtualDisplay(int width = 1920, int height = 1080);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Running() const { return !name_.empty(); }
  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }
  // Why it is not running.
  const std::string& Problem() const { return problem_; }

 private:
  std::optional<ChildProcess> server_;
  std::string name_;
  std::string problem_;
};

// Whether a window test must run rather than skip for want of an X server: under CI=true, so
// that CI cannot pass without its windows, unless TOLVO_NO_WINDOWS turns them off.
bool WindowTestsMustRun();

// What a program in a window on `x` needs in its environment: the display and no sound device.
// The system's graphics driver keeps memory that the leak checker of the sanitizer builds
// cannot name, so leak checking is off there; our own code's leaks are checked in process.
std::vector<std::string> WindowEnvironment(const VirtualDisplay& x);

// The lines a child writes on its standard output (or, with `extra`, its other piped stream)
// until it closes it, each waited for up to a second.
std::vector<std::string> LinesUntilTheEnd(ChildProcess& child, bool extra);

// Runs a command (xdotool, say) on the display and answers its output lines.
std::vector<std::string> OutputOn(const VirtualDisplay& x, const std::vector<std::string>& argv);

// Where a window is on the display, as xdotool reports it.
struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};
WindowGeometry GeometryOf(const VirtualDisplay& x, const std::string& window);

// Waits for a visible window named `name` and gives it the focus; its id, or empty.
std::string FocusedWindow(const VirtualDisplay& x, const std::string& name);

// A window's title as the X server has it, and a wait (a while at most) for it to read `title`.
std::string TitleOf(const VirtualDisplay& x, const std::string& window);
bool TitleBecomes(const VirtualDisplay& x, const std::string& window, const std::string& title);

// Where the centre of logical pixel (lx, ly) shows on the X screen, for a window that shows
// the framebuffer centred at `scale`.
struct PixelMapping {
  WindowGeometry window;
  int scale = 1;
  int Left() const { return window.x + (window.width - platform::kScreenWidth * scale) / 2; }
  int Top() const { return window.y + (window.height - platform::kScreenHeight * scale) / 2; }
  int X(int lx) const { return Left() + lx * scale + scale / 2; }
  int Y(int ly) const { return Top() + ly * scale + scale / 2; }
};

// A palette colour as the X screen's 24-bit pixel value, 0xRRGGBB.
unsigned long PaletteRgb(int colour);

}  // namespace testing_support

// Ends a window test, or its fixture's SetUp, when the X server `x` is not running: a skip, or
// a failure where window tests must run.
#define SKIP_WITHOUT_X_SERVER(x)                                                          \
  do {                                                                                    \
    if (!(x).Running()) {                                                                 \
      if (::testing_support::WindowTestsMustRun()) {                                      \
        GTEST_FAIL() << "no X server for the window test, which must run under CI=true: " \
                     << (x).Problem();                                                    \
      }                                                                                   \
      GTEST_SKIP() << "no X server for the window test: " << (x).Problem();               \
    }                                                                                     \
  } while (false)
