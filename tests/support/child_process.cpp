/*
 * Starts an Xvfb server for window tests and asks xdotool about the windows on it. A
 * VirtualDisplay ends up with either a name or a problem, and the helpers put that name into
 * DISPLAY for the commands they run. The window queries go through OutputOn, which collects a
 * command's lines for them to parse.
 */
#include "support/child_process.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <string_view>
#include <thread>

namespace testing_support {

VirtualDisplay::VirtualDisplay(int width, int height) {
  // A variable that is set but empty counts as unset, here and in WindowTestsMustRun.
  if (const char* why = std::getenv("TOLVO_NO_WINDOWS"); why != nullptr && *why != '\0') {
    problem_ = std::string("none is started where TOLVO_NO_WINDOWS is set: ") + why;
    return;
  }
  // -displayfd has the server pick a free display and write its number once it is ready.
  constexpr int kDisplayFd = 3;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  ChildProcess::Options options;
  // This must be the descriptor given to -displayfd, since ReadExtraLine below reads the display
  // number from it.
  options.extraOutputFd = kDisplayFd;
  // -noreset: the server would otherwise start afresh whenever its last client leaves, and
  // refuse the next one meanwhile.
  server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(kDisplayFd),
                                           "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                  options);
  if (!server_->Started()) {
    problem_ = "Xvfb could not be started (is the xvfb package installed?)";
    // With the server dropped and name_ still empty, Running() answers false and Problem() gives
    // the reason.
    server_.reset();
    return;
  }
  std::optional<std::string> number = server_->ReadExtraLine(15000);
  if (!number || number->empty()) {
    problem_ = "Xvfb did not start a display";
    server_.reset();
    return;
  }
  // Set last, once the server has reported its number: "7" becomes ":7".
  name_ = ":" + *number;
}

VirtualDisplay::~VirtualDisplay() = default;

bool WindowTestsMustRun() {
  const char* ci = std::getenv("CI");
  const char* none = std::getenv("TOLVO_NO_WINDOWS");
  // Only the exact text "true" counts; CI=1 leaves the tests free to skip.
  return ci != nullptr && std::string_view(ci) == "true" && (none == nullptr || *none == '\0');
}

std::vector<std::string> WindowEnvironment(const VirtualDisplay& x) {
  return {"DISPLAY=" + x.Name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
          "LSAN_OPTIONS=detect_leaks=0"};
}

std::vector<std::string> OutputOn(const VirtualDisplay& x, const std::vector<std::string>& argv) {
  ChildProcess::Options options;
  options.environment = {"DISPLAY=" + x.Name()};
  options.pipeOutput = true;
  ChildProcess child(argv, options);
  std::vector<std::string> lines;
  // Each line has up to 20 seconds to come. The exit status is not passed on, so callers see a
  // failed command only by its output.
  while (std::optional<std::string> line = child.ReadLine(20000)) {
    lines.push_back(*line);
  }
  child.Wait(20000);
  return lines;
}

WindowGeometry GeometryOf(const VirtualDisplay& x, const std::string& window) {
  std::map<std::string, int> values;
  for (const std::string& line : OutputOn(x, {"xdotool", "getwindowgeometry", "--shell", window})) {
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) {
      // "WIDTH=800" is stored as 800 under WIDTH. Lines without "=" are passed over, but std::stoi
      // throws if no number follows.
      values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    }
  }
  // A key that was not reported reads as 0, so a command without output gives an all-zero
  // geometry.
  return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

std::string FocusedWindow(const VirtualDisplay& x, const std::string& name) {
  std::vector<std::string> found =
      OutputOn(x, {"xdotool", "search", "--sync", "--onlyvisible", "--name", name});
  if (found.empty()) {
    return {};
  }
  // Several windows may match; the first one listed gets the focus and is answered.
  OutputOn(x, {"xdotool", "windowfocus", "--sync", found.front()});
  return found.front();
}

std::vector<std::string> LinesUntilTheEnd(ChildProcess& child, bool extra) {
  std::vector<std::string> lines;
  while (std::optional<std::string> line =
             extra ? child.ReadExtraLine(1000) : child.ReadLine(1000)) {
    lines.push_back(*line);
  }
  return lines;
}

std::string TitleOf(const VirtualDisplay& x, const std::string& window) {
  const std::vector<std::string> lines = OutputOn(x, {"xdotool", "getwindowname", window});
  return lines.empty() ? std::string() : lines.front();
}

bool TitleBecomes(const VirtualDisplay& x, const std::string& window, const std::string& title) {
  // The pauses add up to ten seconds, and each try also runs xdotool once, so a failed wait takes
  // longer than that.
  for (int tries = 0; tries < 400; ++tries) {
    if (TitleOf(x, window) == title) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

unsigned long PaletteRgb(int colour) {
  const platform::Rgb& c = platform::kPalette[colour];
  // Widened before the shifts, red ends up highest: 0x12, 0x34, 0x56 give 0x123456. The colour
  // must be a valid index into kPalette.
  return static_cast<unsigned long>(c.r) << 16 | static_cast<unsigned long>(c.g) << 8 | c.b;
}

}  // namespace testing_support
