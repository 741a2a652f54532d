// The demonstration program in a real window on a virtual X server: keys typed into the window
// reach it as the PC's BIOS gives them, and the window shows its framebuffer scaled up.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/scan_codes.h"
#include "support/child_process.h"
// After the test framework, whose names the X headers' macros would otherwise replace.
#include "support/x_screen.h"

namespace {

using testing_support::ChildProcess;
using testing_support::FocusedWindow;
using testing_support::GeometryOf;
using testing_support::OutputOn;
using testing_support::PaletteRgb;
using testing_support::PixelMapping;
using testing_support::ScreenPixel;
using testing_support::VirtualDisplay;
namespace scan = platform::scan;

// The key code in a line "key N at HH:MM:SS.hh" of the demonstration program.
std::optional<int> KeyCode(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  int code = 0;
  if (in >> word >> code && word == "key") {
    return code;
  }
  return std::nullopt;
}

TEST(Window, ShowsTheFrameAndDeliversBiosKeys) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  ChildProcess::Options options;
  options.environment = testing_support::WindowEnvironment(x);
  options.pipeInput = true;
  options.pipeOutput = true;
  ChildProcess demo({PLATFORM_DEMO}, options);
  ASSERT_TRUE(demo.Started());
  ASSERT_EQ(demo.ReadLine(20000), "demo ");

  // In text mode keys come from standard input; "g" opens the window and draws.
  demo.Write("g");
  std::optional<std::string> first = demo.ReadLine(20000);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(KeyCode(*first), 'g');

  const std::string window = FocusedWindow(x, "platform-demo");
  ASSERT_FALSE(window.empty()) << "no window";

  // The window opens at the largest whole multiple that fits the 1920 x 1080 screen: 2.
  PixelMapping map{GeometryOf(x, window), 2};
  EXPECT_EQ(map.window.width, 1280);
  EXPECT_EQ(map.window.height, 960);

  Display* display = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(display, nullptr);
  // The demonstration draws a bar of each colour at x = 10 + 38 c .. 45 + 38 c, y = 80 .. 115.
  auto barsShown = [&] {
    for (int c = 0; c < 16; ++c) {
      if (ScreenPixel(display, map.X(27 + 38 * c), map.Y(97)) != PaletteRgb(c)) {
        return false;
      }
    }
    return true;
  };
  for (int tries = 0; tries < 200 && !barsShown(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(ScreenPixel(display, map.X(27 + 38 * c), map.Y(97)), PaletteRgb(c)) << "colour " << c;
  }
  // Whole pixels: both screen pixels of a logical one have its colour, the next ones their own
  // (bar 1 starts at x = 48, y = 80; 47 and 79 are black).
  EXPECT_EQ(ScreenPixel(display, map.Left() + 2 * 48, map.Top() + 2 * 80), PaletteRgb(1));
  EXPECT_EQ(ScreenPixel(display, map.Left() + 2 * 48 + 1, map.Top() + 2 * 80 + 1), PaletteRgb(1));
  EXPECT_EQ(ScreenPixel(display, map.Left() + 2 * 47 + 1, map.Top() + 2 * 80), PaletteRgb(0));
  EXPECT_EQ(ScreenPixel(display, map.Left() + 2 * 48, map.Top() + 2 * 79 + 1), PaletteRgb(0));

  // A window of another shape keeps whole multiples and centres the picture.
  OutputOn(x, {"xdotool", "windowsize", "--sync", window, "1500", "1000"});
  PixelMapping resized{GeometryOf(x, window), 2};
  ASSERT_EQ(resized.window.width, 1500);
  ASSERT_EQ(resized.Left() - resized.window.x, 110);
  auto shown = [&] {
    return ScreenPixel(display, resized.X(27 + 38), resized.Y(97)) == PaletteRgb(1) &&
           ScreenPixel(display, resized.window.x + 109, resized.Y(97)) == PaletteRgb(0);
  };
  for (int tries = 0; tries < 200 && !shown(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(shown());
  XCloseDisplay(display);

  struct Case {
    const char* keys;
    std::vector<int> codes;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"a", {'a'}},                 {"shift+a", {'A'}},
      {"plus", {'+'}},              {"space", {' '}},
      {"Return", {13}},             {"BackSpace", {8}},
      {"Tab", {9}},                 {"shift+Tab", {0, scan::kShiftTab}},
      {"ctrl+b", {2}},              {"Up", {0, scan::kUp}},
      {"Down", {0, scan::kDown}},   {"Left", {0, scan::kLeft}},
      {"Right", {0, scan::kRight}}, {"Home", {0, scan::kHome}},
      {"End", {0, scan::kEnd}},     {"Prior", {0, scan::kPgUp}},
      {"Next", {0, scan::kPgDn}},   {"Insert", {0, scan::kIns}},
      {"Delete", {0, scan::kDel}},  {"F1", {0, scan::kF1}},
      {"F12", {0, scan::kF12}},     {"alt+x", {0, scan::kAltX}},
      // Alt+Enter is the window's own: the program sees nothing of it.
      {"alt+Return", {}},       {"b", {'b'}},
  };
  // clang-format on
  for (const Case& c : cases) {
    OutputOn(x, {"xdotool", "key", "--clearmodifiers", c.keys});
    std::vector<int> codes;
    while (codes.size() < c.codes.size()) {
      std::optional<std::string> line = demo.ReadLine(10000);
      if (!line) {
        break;
      }
      if (std::optional<int> code = KeyCode(*line)) {
        codes.push_back(*code);
      }
    }
    EXPECT_EQ(codes, c.codes) << c.keys;
  }

  OutputOn(x, {"xdotool", "key", "Escape"});
  std::optional<std::string> last = demo.ReadLine(10000);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(KeyCode(*last), 27);
  EXPECT_EQ(demo.Wait(20000), 0);
}

}  // namespace
