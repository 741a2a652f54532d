#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace testing_support {

// A program started in the background, with pipes to its standard input and from its standard
// output. It is killed, if still running, when this is destroyed.
class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> environment;  // NAME=VALUE added to ours
    std::vector<std::string> unset;        // NAMEs taken out of ours
    bool pipeInput = false;                // else /dev/null
    bool pipeOutput = false;               // else ours
    int extraOutputFd = -1;                // a descriptor number in the child wired to a pipe
    std::string errorFile;                 // standard error into this file, else ours
  };

  ChildProcess(const std::vector<std::string>& argv, const Options& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The process id while it runs (or until it is waited for), else -1.
  pid_t Pid() const { return pid_; }
  void Write(const std::string& bytes);
  void CloseInput();
  // Reads one line of standard output (or the extra descriptor); nullopt at its end or after
  // `timeoutMs` without a whole line.
  std::optional<std::string> ReadLine(int timeoutMs);
  std::optional<std::string> ReadExtraLine(int timeoutMs);
  // Waits for the end; the exit status, or nullopt when it was still running after
  // `timeoutMs` (it is then killed).
  std::optional<int> Wait(int timeoutMs);

 private:
  static std::optional<std::string> ReadLineFrom(int fd, std::string& pending, int timeoutMs);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int extra_ = -1;
  std::string outputPending_;
  std::string extraPending_;
};

// Runs a program to its end and answers its exit status; -1 when it could not run.
int RunToEnd(const std::vector<std::string>& argv, int timeoutMs = 20000);

// A virtual X server for window tests, on a free display number.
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
