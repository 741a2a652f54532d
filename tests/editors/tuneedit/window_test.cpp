// The tune editor program itself, in a real window on a virtual X server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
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
using testing_support::TempDir;
using testing_support::VirtualDisplay;
using testing_support::WindowEnvironment;

TEST(TuneeditWindow, ShowsTheTuneAndAnUnchangedTuneEndsWithEsc) {
  VirtualDisplay x;
  if (!x.Running()) {
    GTEST_SKIP() << "no X server for the window test: " << x.Problem();
  }
  TempDir dir;
  // One note of 2500 Hz for 5 ms: a light green stroke along y = 370.
  const std::string tune("\xC4\x09\x05", 3);
  const std::string file = dir.Write("new.tune", tune);
  ChildProcess::Options options;
  options.environment = WindowEnvironment(x);
  ChildProcess tuneedit({TUNEEDIT, file}, options);
  ASSERT_TRUE(tuneedit.Started());
  const std::string window = FocusedWindow(x, "tuneedit");
  ASSERT_FALSE(window.empty()) << "no window";
  const PixelMapping map{GeometryOf(x, window), 2};

  bool shown = false;
  for (int tries = 0; tries < 800 && !shown; ++tries) {
    shown = ScreenPixel(x, map.X(320), map.Y(370)) == PaletteRgb(10);
    if (!shown) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  EXPECT_TRUE(shown) << "no stroke at y = 370";

  OutputOn(x, {"xdotool", "key", "p", "Escape"});
  EXPECT_EQ(tuneedit.Wait(20000), 0);
  EXPECT_EQ(dir.Read("new.tune"), tune);
}

}  // namespace
