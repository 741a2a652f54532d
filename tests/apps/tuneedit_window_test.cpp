// The tune editor program itself, in a real window on a virtual X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "music/tune_bytes.h"
#include "platform/framebuffer.h"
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
using testing_support::TitleBecomes;
using testing_support::TitleOf;
using testing_support::VirtualDisplay;
using testing_support::WindowEnvironment;

TEST(TuneeditWindow, ShowsTheTuneAndAnUnchangedTuneEndsWithEsc) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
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

// A click on the last note's stroke in the real window picks that note as two PgDn would: Up
// then raises it, and the saved file is the one the keys make. The title marks the change
// until the save.
TEST(TuneeditWindow, AClickOnAStrokePicksItsNoteAsTheKeysDo) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  TempDir dir;
  // Strokes from x = 0 to 182 at y = 370, to 456 at y = 20 and to 639 at y = 219.
  const std::string tune = music::fixtures::FileBytes({{1000, 2}, {1700, 3}, {1303, 2}});
  const std::string file = dir.Write("three.tune", tune);
  ChildProcess::Options options;
  options.environment = WindowEnvironment(x);
  ChildProcess tuneedit({TUNEEDIT, file}, options);
  ASSERT_TRUE(tuneedit.Started());
  const std::string window = FocusedWindow(x, "tuneedit");
  ASSERT_FALSE(window.empty()) << "no window";
  const std::string plain = file + " - tuneedit";
  EXPECT_TRUE(TitleBecomes(x, window, plain)) << "the title is " << TitleOf(x, window);
  const testing_support::WindowGeometry w = GeometryOf(x, window);
  const PixelMapping map{
      w, std::min(w.width / platform::kScreenWidth, w.height / platform::kScreenHeight)};
  ASSERT_GE(map.scale, 1);

  OutputOn(x, {"xdotool", "mousemove", "--sync", std::to_string(map.X(500)),
               std::to_string(map.Y(219)), "click", "1"});
  OutputOn(x, {"xdotool", "key", "Up"});
  EXPECT_TRUE(TitleBecomes(x, window, "*" + plain)) << "the title is " << TitleOf(x, window);
  OutputOn(x, {"xdotool", "key", "s"});
  EXPECT_TRUE(TitleBecomes(x, window, plain)) << "the title is " << TitleOf(x, window);
  OutputOn(x, {"xdotool", "key", "Escape"});
  EXPECT_EQ(tuneedit.Wait(20000), 0);

  // The same by keys, on the headless machine.
  const std::string byKeys = dir.Write("keys.tune", tune);
  const std::string script =
      dir.Write("keys.txt", "key pgdn\nsync\nkey pgdn\nsync\nkey up\nsync\nkey s\nsync\nkey esc\n");
  ASSERT_EQ(testing_support::RunToEnd({HEADLESS, "--keys", script, "tuneedit", byKeys}), 0);
  EXPECT_EQ(dir.Read("three.tune"), dir.Read("keys.tune"));
  EXPECT_NE(dir.Read("three.tune"), tune);
}

}  // namespace
