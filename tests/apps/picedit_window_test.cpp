// The picture editor program itself: in a real window on a virtual X server, and in text mode
// with its keys from standard input.
#include <gtest/gtest.h>
// After the test framework, whose names the X headers' macros would otherwise replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editors/picedit/picedit_files.h"
#include "platform/framebuffer.h"
#include "platform/machine/screen_place.h"
#include "support/child_process.h"
#include "support/editor_questions.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

namespace {

using picedit::fixtures::BlackStone;
using platform::machine::Scaling;
using platform::machine::ScreenPlace;
using testing_support::ChildProcess;
using testing_support::FocusedWindow;
using testing_support::GeometryOf;
using testing_support::kPictureQuestion;
using testing_support::OutputOn;
using testing_support::PaletteRgb;
using testing_support::PixelMapping;
using testing_support::ShownScreen;
using testing_support::TempDir;
using testing_support::TitleBecomes;
using testing_support::TitleOf;
using testing_support::VirtualDisplay;
using testing_support::WithQuestion;

// picedit on `file` in a window on `x`, with standard output piped.
ChildProcess::Options WindowOptions(const VirtualDisplay& x) {
  ChildProcess::Options options;
  options.environment = testing_support::WindowEnvironment(x);
  options.pipeOutput = true;
  return options;
}

// Asks the window to close, as a window manager's close button does.
void CloseWindow(const VirtualDisplay& x, const std::string& window) {
  Display* display = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(display, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

// The window's pixels as the screen is placed in it: at the largest whole scale that fits.
PixelMapping MappingOf(const VirtualDisplay& x, const std::string& window) {
  const testing_support::WindowGeometry w = GeometryOf(x, window);
  return {w, std::min(w.width / platform::kScreenWidth, w.height / platform::kScreenHeight)};
}

// A window's options, drawn through SDL's renderer `driver` ("" for the window's own surface).
ChildProcess::Options DrawnWith(const VirtualDisplay& x, const char* driver) {
  ChildProcess::Options options = WindowOptions(x);
  if (*driver != '\0') {
    options.environment.push_back(std::string("SDL_RENDER_DRIVER=") + driver);
  }
  return options;
}

// Whether the window shows the closing question: the rows of its text on the X screen, at the
// centre of each logical pixel, against the same text drawn on a clean screen.
bool QuestionShown(const VirtualDisplay& x, const std::string& window) {
  const int row = kPictureQuestion.y;
  const platform::Framebuffer drawn = WithQuestion(platform::Framebuffer{}, kPictureQuestion);

  const PixelMapping map = MappingOf(x, window);
  const int scale = map.scale;
  if (scale < 1) {
    return false;
  }
  const int width = 8 * static_cast<int>(std::string(kPictureQuestion.text).size());
  Display* display = XOpenDisplay(x.Name().c_str());
  if (display == nullptr) {
    return false;
  }
  XImage* image = XGetImage(display, DefaultRootWindow(display), map.Left(),
                            map.Top() + row * scale, static_cast<unsigned>(width * scale),
                            static_cast<unsigned>(8 * scale), AllPlanes, ZPixmap);
  bool shown = image != nullptr;
  for (int y = 0; shown && y < 8; ++y) {
    for (int lx = 0; shown && lx < width; ++lx) {
      const unsigned long pixel = XGetPixel(image, lx * scale + scale / 2, y * scale + scale / 2);
      shown = (pixel & 0xFFFFFF) == PaletteRgb(drawn.At(lx, row + y));
    }
  }
  if (image != nullptr) {
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return shown;
}

// picedit started from the desktop: no terminal, standard input the null device and standard
// error a file. It asks in message boxes, answered with their keys (Return for the first
// button, Esc for the last) or closed; once a new file is made it opens in the window.
TEST(PiceditWithoutTerminal, AsksInAMessageBoxAndEndsAsTheKeysWouldHaveIt) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  enum Answer { kReturn, kEscape, kClose };
  struct Case {
    const char* what;
    bool named;  // a file name is given
    Answer answer;
    int status;
  };
  const std::vector<Case> cases = {
      {"Return: Yes", true, kReturn, 0},
      {"Esc: No", true, kEscape, 2},
      {"closed", true, kClose, 2},
      {"no name, Return", false, kReturn, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TempDir logs;
    const std::string file = dir.Path("new.pic");
    ChildProcess::Options options = WindowOptions(x);
    options.errorFile = logs.Path("errors");
    // SDL's own box, not one another program on the path would show.
    options.environment.push_back("PATH=" + logs.path());
    std::vector<std::string> argv = {PICEDIT};
    if (c.named) {
      argv.push_back(file);
    }
    ChildProcess picedit(argv, options);
    ASSERT_TRUE(picedit.Started());
    const std::string box = testing_support::FocusedDialog(x, "picedit");
    ASSERT_FALSE(box.empty()) << "no message box";
    EXPECT_TRUE(dir.Entries().empty()) << "made before the answer";
    if (c.answer == kClose) {
      CloseWindow(x, box);
    } else {
      OutputOn(x, {"xdotool", "key", c.answer == kReturn ? "Return" : "Escape"});
    }
    if (c.status == 0) {
      // The box is gone once the new file is made; the editor shows it, and Esc leaves it.
      const std::string window = FocusedWindow(x, "picedit");
      ASSERT_FALSE(window.empty()) << "no editor window";
      OutputOn(x, {"xdotool", "key", "Escape"});
    }
    EXPECT_EQ(picedit.Wait(20000), c.status);
    // The lines are on standard output as ever.
    const std::string first =
        c.named ? "File '" + file + "' doesn't exist." : "No file name specified.";
    EXPECT_EQ(picedit.ReadLine(1000), first);
    EXPECT_EQ(dir.Entries(),
              c.status == 0 ? std::vector<std::string>{"new.pic"} : std::vector<std::string>{});
    if (c.status == 0) {
      EXPECT_EQ(dir.Read("new.pic"), BlackStone());
    }
    EXPECT_EQ(logs.Read("errors"), "");
  }
}

// picedit in a window of its own on a black stone, with the focus.
class PiceditWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_X_SERVER(x);
    picedit.emplace(std::vector<std::string>{PICEDIT, dir.Write("stone.pic", BlackStone())},
                    WindowOptions(x));
    ASSERT_TRUE(picedit->Started());
    window = FocusedWindow(x, "picedit");
    ASSERT_FALSE(window.empty()) << "no window";
  }

  VirtualDisplay x;
  TempDir dir;
  std::optional<ChildProcess> picedit;
  std::string window;
};

TEST_F(PiceditWindow, EscLeavesAnUnchangedPictureAsItWas) {
  OutputOn(x, {"xdotool", "key", "Escape"});
  EXPECT_EQ(picedit->Wait(20000), 0);
  EXPECT_EQ(picedit->ReadLine(1000), std::nullopt) << "nothing on standard output";
  EXPECT_EQ(dir.Read("stone.pic"), BlackStone());
}

TEST_F(PiceditWindow, ClosingTheWindowIsEscSoAChangeIsAskedAbout) {
  // Colour 1 into the top-left pixel, then the window is closed.
  OutputOn(x, {"xdotool", "key", "plus", "space"});
  EXPECT_FALSE(QuestionShown(x, window));
  CloseWindow(x, window);
  bool asked = false;
  for (int tries = 0; tries < 200 && !(asked = QuestionShown(x, window)); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(asked) << "no question after closing the window";

  OutputOn(x, {"xdotool", "key", "n"});
  EXPECT_EQ(picedit->Wait(20000), 0);
  EXPECT_EQ(dir.Read("stone.pic"), BlackStone());
}

// The mouse in the real window, drawn either way the machine draws it: through the window's
// own surface (the choice on a virtual X server), and through SDL's renderer, which hands
// on the mouse's positions already scaled.
class PiceditMouseWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(PiceditMouseWindow, AClickAndADragPaintAsTheKeysDoAndTheTitleMarksTheChange) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  TempDir dir;
  const std::string file = dir.Write("stone.pic", BlackStone());
  ChildProcess picedit({PICEDIT, file}, DrawnWith(x, GetParam()));
  ASSERT_TRUE(picedit.Started());
  const std::string window = FocusedWindow(x, "picedit");
  ASSERT_FALSE(window.empty()) << "no window";
  const std::string plain = file + " - picedit";
  EXPECT_TRUE(TitleBecomes(x, window, plain)) << "the title is " << TitleOf(x, window);

  const PixelMapping map = MappingOf(x, window);
  ASSERT_GE(map.scale, 1);
  // The middle of cell (cx, cy), in the X screen's pixels.
  const auto cellX = [&](int cx) { return std::to_string(map.X(8 * cx + 3)); };
  const auto cellY = [&](int cy) { return std::to_string(map.Y(8 * cy + 4)); };
  // Colour 1, a click on cell (2, 3), and a drag from cell (4, 5) to (8, 5) in one move.
  OutputOn(x, {"xdotool", "key", "plus"});
  OutputOn(x, {"xdotool", "mousemove", "--sync", cellX(2), cellY(3), "click", "1"});
  EXPECT_TRUE(TitleBecomes(x, window, "*" + plain)) << "the title is " << TitleOf(x, window);
  OutputOn(x, {"xdotool", "mousemove", "--sync", cellX(4), cellY(5), "mousedown", "1", "mousemove",
               "--sync", cellX(8), cellY(5), "mouseup", "1"});
  OutputOn(x, {"xdotool", "key", "s"});
  EXPECT_TRUE(TitleBecomes(x, window, plain)) << "the title is " << TitleOf(x, window);
  OutputOn(x, {"xdotool", "key", "Escape"});
  EXPECT_EQ(picedit.Wait(20000), 0);

  // The same by keys, on the headless machine.
  const std::string byKeys = dir.Write("keys.pic", BlackStone());
  const std::string script = dir.Write(
      "keys.txt",
      "key +\nsync\nkey right\nsync\nkey down\nsync\nkey down\nsync\nkey space\nsync\n"
      "key right\nsync\nkey right\nsync\nkey down\nsync\nkey down\nsync\nkey space\nsync\n"
      "key right\nsync\nkey space\nsync\nkey right\nsync\nkey space\nsync\n"
      "key right\nsync\nkey space\nsync\nkey right\nsync\nkey space\nsync\n"
      "key s\nsync\nkey esc\n");
  ASSERT_EQ(testing_support::RunToEnd({HEADLESS, "--keys", script, "picedit", byKeys}), 0);
  EXPECT_EQ(dir.Read("stone.pic"), dir.Read("keys.pic"));
  EXPECT_NE(dir.Read("stone.pic"), BlackStone());
}

// A drag whose pointer leaves the window paints on along its way up to the grid's edge: the
// pointer's positions beyond the window (right of it, and left of and above it, where they
// count back from its corner) still reach the editor.
TEST_P(PiceditMouseWindow, ADragOutOfTheWindowPaintsUpToTheGridsEdge) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  TempDir dir;
  const std::string file = dir.Write("stone.pic", BlackStone());
  ChildProcess picedit({PICEDIT, file}, DrawnWith(x, GetParam()));
  ASSERT_TRUE(picedit.Started());
  const std::string window = FocusedWindow(x, "picedit");
  ASSERT_FALSE(window.empty()) << "no window";

  const PixelMapping map = MappingOf(x, window);
  ASSERT_GE(map.scale, 1);
  const testing_support::WindowGeometry& w = map.window;
  ASSERT_GT(w.x, 100);
  ASSERT_GT(w.y, 50);
  const auto cellX = [&](int cx) { return std::to_string(map.X(8 * cx + 3)); };
  const auto cellY = [&](int cy) { return std::to_string(map.Y(8 * cy + 4)); };
  // The pointer leaves only once the press has painted its cell: SDL holds the mouse from
  // then on, and a pointer that left before it did would lose its button's release.
  const auto drag = [&](int cx, int cy, int toX, int toY) {
    OutputOn(x, {"xdotool", "mousemove", "--sync", cellX(cx), cellY(cy), "mousedown", "1"});
    const auto painted = [&] {
      return testing_support::ScreenPixel(x, map.X(8 * cx + 3), map.Y(8 * cy + 4)) == PaletteRgb(1);
    };
    for (int tries = 0; tries < 400 && !painted(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    OutputOn(x, {"xdotool", "mousemove", "--sync", std::to_string(toX), std::to_string(toY),
                 "mouseup", "1"});
  };
  // Colour 1; from cell (15, 6) out to the right, from (3, 9) out to the left, from (10, 3)
  // out over the top.
  OutputOn(x, {"xdotool", "key", "plus"});
  drag(15, 6, w.x + w.width + 60, map.Y(8 * 6 + 4));
  drag(3, 9, w.x - 60, map.Y(8 * 9 + 4));
  drag(10, 3, map.X(8 * 10 + 3), w.y - 30);
  OutputOn(x, {"xdotool", "key", "s", "Escape"});
  EXPECT_EQ(picedit.Wait(20000), 0);

  // The same by keys, on the headless machine.
  std::string keys = "key +\nsync\n";
  const auto press = [&](const std::string& key, int times) {
    for (int i = 0; i < times; ++i) {
      keys += "key " + key + "\nsync\n";
    }
  };
  const auto paint = [&](const std::string& way, int cells) {
    press("space", 1);
    for (int i = 0; i < cells; ++i) {
      press(way, 1);
      press("space", 1);
    }
  };
  press("right", 14);
  press("down", 5);
  paint("right", 4);
  press("left", 16);
  press("down", 3);
  paint("left", 2);
  press("right", 9);
  press("up", 6);
  paint("up", 2);
  press("s", 1);
  press("esc", 1);
  const std::string byKeys = dir.Write("keys.pic", BlackStone());
  ASSERT_EQ(testing_support::RunToEnd(
                {HEADLESS, "--keys", dir.Write("keys.txt", keys), "picedit", byKeys}),
            0);
  EXPECT_EQ(dir.Read("stone.pic"), dir.Read("keys.pic"));
}

INSTANTIATE_TEST_SUITE_P(Drawn, PiceditMouseWindow, ::testing::Values("", "software"),
                         [](const auto& param) {
                           return std::string(*param.param == '\0' ? "Surface" : "Renderer");
                         });

// In a window of no whole multiple of the picture, a click and a drag out of the window land
// on the picture's pixels under the pointer, whether the picture fills the window at a sharp
// scale or stays at a whole multiple (--scale integer), centred.
class PiceditScaledWindow : public ::testing::TestWithParam<Scaling> {};

TEST_P(PiceditScaledWindow, AClickAndADragLandWhereThePictureShows) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  TempDir dir;
  const std::string file = dir.Write("stone.pic", BlackStone());
  const bool whole = GetParam() == Scaling::kInteger;
  ChildProcess picedit({PICEDIT, "--scale", whole ? "integer" : "fill", file}, WindowOptions(x));
  ASSERT_TRUE(picedit.Started());
  const std::string window = FocusedWindow(x, "picedit");
  ASSERT_FALSE(window.empty()) << "no window";
  OutputOn(x, {"xdotool", "windowsize", "--sync", window, "1366", "768"});
  const testing_support::WindowGeometry w = GeometryOf(x, window);
  ASSERT_EQ(w.width, 1366);
  ASSERT_EQ(w.height, 768);
  const ScreenPlace place = platform::machine::PlaceScreen(w.width, w.height, GetParam());
  ASSERT_EQ(place.Whole(), whole);
  // The centre of framebuffer pixel (px, py) on the X screen.
  const auto screenX = [&](int px) {
    return w.x + place.x + (2 * px + 1) * place.width / (2 * platform::kScreenWidth);
  };
  const auto screenY = [&](int py) {
    return w.y + place.y + (2 * py + 1) * place.height / (2 * platform::kScreenHeight);
  };
  const auto cellX = [&](int cx) { return screenX(8 * cx + 3); };
  const auto cellY = [&](int cy) { return screenY(8 * cy + 4); };
  const auto painted = [&](int cx, int cy) {
    for (int tries = 0; tries < 400; ++tries) {
      if (testing_support::ScreenPixel(x, cellX(cx), cellY(cy)) == PaletteRgb(1)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  };
  // Colour 1, a click on cell (2, 3), and a drag from cell (4, 5) out of the window's right.
  OutputOn(x, {"xdotool", "key", "plus"});
  OutputOn(x, {"xdotool", "mousemove", "--sync", std::to_string(cellX(2)), std::to_string(cellY(3)),
               "click", "1"});
  EXPECT_TRUE(painted(2, 3));
  OutputOn(x, {"xdotool", "mousemove", "--sync", std::to_string(cellX(4)), std::to_string(cellY(5)),
               "mousedown", "1"});
  EXPECT_TRUE(painted(4, 5));
  OutputOn(x, {"xdotool", "mousemove", "--sync", std::to_string(w.x + w.width + 40),
               std::to_string(cellY(5)), "mouseup", "1"});
  OutputOn(x, {"xdotool", "key", "s", "Escape"});
  EXPECT_EQ(picedit.Wait(20000), 0);

  // The same by keys, on the headless machine.
  std::string keys = "key +\nsync\n";
  const auto press = [&](const std::string& key, int times) {
    for (int i = 0; i < times; ++i) {
      keys += "key " + key + "\nsync\n";
    }
  };
  // The cursor starts on cell (1, 1); the grid's last column is 19.
  press("right", 1);
  press("down", 2);
  press("space", 1);
  press("right", 2);
  press("down", 2);
  press("space", 1);
  for (int cx = 5; cx <= 19; ++cx) {
    press("right", 1);
    press("space", 1);
  }
  press("s", 1);
  press("esc", 1);
  const std::string byKeys = dir.Write("keys.pic", BlackStone());
  ASSERT_EQ(testing_support::RunToEnd(
                {HEADLESS, "--keys", dir.Write("keys.txt", keys), "picedit", byKeys}),
            0);
  EXPECT_EQ(dir.Read("stone.pic"), dir.Read("keys.pic"));
}

INSTANTIATE_TEST_SUITE_P(Scaled, PiceditScaledWindow,
                         ::testing::Values(Scaling::kFill, Scaling::kInteger),
                         [](const auto& param) {
                           return std::string(param.param == Scaling::kFill ? "Fill" : "Integer");
                         });

// The screen the runner shows for picedit on `file` once it has taken `keys`, each followed by
// a sync.
std::vector<std::uint8_t> ScreenAfter(TempDir& dir, const std::string& file,
                                      const std::string& keys) {
  const std::string script = dir.Write("fit.txt", "sync\n" + keys + "shot fit\nkey esc\nkey n\n");
  EXPECT_EQ(testing_support::RunToEnd(
                {HEADLESS, "--keys", script, "--shots", dir.path(), "picedit", file}),
            0);
  return testing_support::ReadScreenPng(dir.Path("fit.png"));
}

// Waits a while for the window to show `screen` whole, at the largest whole multiple that fits
// the window's real size on the X server, centred; the pixels shown otherwise, or 0.
std::size_t PixelsUnlike(const VirtualDisplay& x, const std::string& window,
                         const std::vector<std::uint8_t>& screen) {
  std::size_t differ = screen.size();
  for (int tries = 0; tries < 200 && differ != 0; ++tries) {
    if (tries > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    PixelMapping map = MappingOf(x, window);
    map.scale = std::max(map.scale, 1);
    const std::vector<unsigned long> shown = ShownScreen(x, map);
    if (shown.size() != screen.size()) {
      continue;
    }
    differ = 0;
    for (std::size_t i = 0; i < screen.size(); ++i) {
      differ += shown[i] != PaletteRgb(screen[i]) ? 1 : 0;
    }
  }
  return differ;
}

// Alt+Enter asks for the desktop's full screen; with no window manager to give it (as on this
// X server) the window keeps its size, and the picture still fits it whole, after the first
// Alt+Enter and after the second, drawn either way the machine draws; a click lands where the
// picture shows.
class PiceditFullScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(PiceditFullScreen, WithoutAWindowManagerTheWholePictureStillFitsTheWindow) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  TempDir dir;
  const std::string file = dir.Write("stone.pic", BlackStone());
  // Colour 1 into cell (2, 3), then colour 0 in use again.
  const std::string painted =
      "key +\nsync\nkey right\nsync\nkey down\nsync\nkey down\nsync\n"
      "key space\nsync\n";
  const std::vector<std::uint8_t> first = ScreenAfter(dir, file, "");
  const std::vector<std::uint8_t> plus = ScreenAfter(dir, file, painted);
  const std::vector<std::uint8_t> minus = ScreenAfter(dir, file, painted + "key -\nsync\n");
  ASSERT_EQ(first.size(), std::size_t{platform::kScreenWidth} * platform::kScreenHeight);
  ASSERT_EQ(plus.size(), first.size());
  ASSERT_EQ(minus.size(), first.size());
  ASSERT_NE(plus, first);
  ASSERT_NE(minus, plus);

  ChildProcess picedit({PICEDIT, file}, DrawnWith(x, GetParam()));
  ASSERT_TRUE(picedit.Started());
  const std::string window = FocusedWindow(x, "picedit");
  ASSERT_FALSE(window.empty()) << "no window";
  EXPECT_EQ(PixelsUnlike(x, window, first), 0u) << "before Alt+Enter";
  // Each Alt+Enter is followed by what changes the picture: once that shows, the Alt+Enter
  // before it has been dealt with.
  OutputOn(x, {"xdotool", "key", "alt+Return", "plus"});
  const PixelMapping map = MappingOf(x, window);
  ASSERT_GE(map.scale, 1);
  OutputOn(x, {"xdotool", "mousemove", "--sync", std::to_string(map.X(8 * 2 + 3)),
               std::to_string(map.Y(8 * 3 + 4)), "click", "1"});
  EXPECT_EQ(PixelsUnlike(x, window, plus), 0u) << "after one Alt+Enter";
  OutputOn(x, {"xdotool", "key", "alt+Return", "minus"});
  EXPECT_EQ(PixelsUnlike(x, window, minus), 0u) << "after the second Alt+Enter";
  OutputOn(x, {"xdotool", "key", "Escape", "n"});
  EXPECT_EQ(picedit.Wait(20000), 0);
}

INSTANTIATE_TEST_SUITE_P(Drawn, PiceditFullScreen, ::testing::Values("", "software", "opengl"),
                         [](const auto& param) {
                           const std::string driver = param.param;
                           return driver.empty()         ? std::string("Surface")
                                  : driver == "software" ? std::string("Renderer")
                                                         : std::string("OpenGl");
                         });

TEST(PiceditTextMode, AMissingFileIsNotMadeOnNoOrAtTheEndOfInput) {
  for (const std::string input : {"n", "N\n", "x\nn", "", "x\n"}) {
    SCOPED_TRACE("input \"" + input + "\"");
    TempDir dir;
    const std::string file = dir.Path("new.pic");
    ChildProcess::Options options;
    options.environment = {"SDL_AUDIODRIVER=dummy", "LSAN_OPTIONS=detect_leaks=0"};
    options.pipeInput = true;
    options.pipeOutput = true;
    ChildProcess picedit({PICEDIT, file}, options);
    ASSERT_TRUE(picedit.Started());
    picedit.Write(input);
    picedit.CloseInput();
    EXPECT_EQ(picedit.ReadLine(20000), "File '" + file + "' doesn't exist.");
    EXPECT_EQ(picedit.ReadLine(20000), "Make this file? (Y/N)");
    EXPECT_EQ(picedit.Wait(20000), 2);
    EXPECT_TRUE(dir.Entries().empty());
  }
}

}  // namespace
