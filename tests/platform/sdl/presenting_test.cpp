// How the window shows the frame and how its waits sleep: the changed parts of the frame shown
// exactly, the picture's place in any window, the renderer chosen, and waits that
// wake only when something can have changed, on a virtual X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/rules/interval_timer.h"
#include "platform/machine/screen_place.h"
#include "platform/machine/sharp_scaler.h"
#include "platform/platform.h"
#include "platform/sdl/frame_presenter.h"
#include "platform/sdl/sdl_machine.h"
#include "support/child_process.h"
#include "support/in_child.h"
#include "support/scoped_env.h"
// After the test framework, whose names the X headers' macros would otherwise replace.
#include "support/x_screen.h"

namespace {

using platform::Framebuffer;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::machine::Scaling;
using platform::machine::ScreenPlace;
using testing_support::EnvironmentKept;
using testing_support::ScopedEnv;
using testing_support::VirtualDisplay;

const bool kEnvironmentChecked = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentKept);
  return true;
}();

using Pixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

TEST(ChoosingTheRenderer, SoftwareRasterisersAreKnownByName) {
  for (const char* name :
       {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "Software Rasterizer"}) {
    EXPECT_TRUE(platform::sdl::SoftwareGlName(name)) << name;
  }
  for (const char* name : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060"}) {
    EXPECT_FALSE(platform::sdl::SoftwareGlName(name)) << name;
  }
  ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", "1");
  EXPECT_TRUE(platform::sdl::OnlySoftwareGl());
}

// The ways the window is drawn: its own surface without a GPU, or a renderer named in
// SDL_RENDER_DRIVER (OpenGL here is a software rasteriser).
struct WayToDraw {
  const char* driver;
  const char* presenter;
};
std::vector<WayToDraw> WaysToDraw() {
  std::vector<WayToDraw> ways = {{nullptr, "window surface"}};
  // SDL's renderers draw through the OpenGL driver (the software one for its window), which
  // SDL unloads when the window goes, and the leak checker cannot tell whose its allocations
  // were: not in the sanitizer build.
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
  ways.insert(ways.end(), {{"software", "software"}, {"opengl", "opengl"}});
#endif
#else
  ways.insert(ways.end(), {{"software", "software"}, {"opengl", "opengl"}});
#endif
  return ways;
}

// Counts the machine's presents.
class Presents : public platform::sdl::MachineProbe {
 public:
  void PresentStart(std::int64_t) override { ++started; }
  int started = 0;
};

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The machine in-process, in a window on a virtual X server.
class WindowMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_X_SERVER(x_);
    display_ = std::make_unique<ScopedEnv>("DISPLAY", x_.Name().c_str());
    Start();
  }
  void Start(Scaling scaling = Scaling::kFill) {
    p_.reset();
    machine_.reset();
    platform::sdl::MachineOptions options;
    options.title = "presenting-test";
    options.probe = &presents_;
    options.scaling = scaling;
    machine_ = std::make_unique<platform::sdl::Machine>(options);
    p_ = std::make_unique<platform::Platform>(machine_->GetBackend(), "");
    p_->graphics.InitGraph();
    ASSERT_TRUE(machine_->WindowOpen()) << SDL_GetError();
  }
  void TearDown() override {
    p_.reset();
    machine_.reset();
  }

  // The window's picture, read back from the X server, as colour numbers. (Read in a child
  // process: the leak checker loses track of what the X libraries SDL unloads had allocated
  // for a connection of this process's own.)
  Pixels Shown() {
    const std::string window = testing_support::FocusedWindow(x_, "presenting-test");
    const testing_support::PixelMapping map{testing_support::GeometryOf(x_, window), 2};
    const std::string name = x_.Name();
    const std::optional<std::vector<int>> read = testing_support::InChild([&] {
      std::optional<std::vector<int>> colours;
      Display* display = XOpenDisplay(name.c_str());
      if (display == nullptr) {
        return colours;
      }
      XImage* image = XGetImage(display, DefaultRootWindow(display), map.Left(), map.Top(),
                                2 * kScreenWidth, 2 * kScreenHeight, AllPlanes, ZPixmap);
      if (image != nullptr) {
        colours.emplace();
        for (int y = 0; y < kScreenHeight; ++y) {
          for (int x = 0; x < kScreenWidth; ++x) {
            const unsigned long rgb = XGetPixel(image, 2 * x + 1, 2 * y + 1) & 0xFFFFFF;
            int colour = 0;
            while (colour < 16 && testing_support::PaletteRgb(colour) != rgb) {
              ++colour;
            }
            colours->push_back(colour);
          }
        }
        XDestroyImage(image);
      }
      XCloseDisplay(display);
      return colours;
    });
    Pixels pixels{};
    if (read && read->size() == pixels.size()) {
      std::copy(read->begin(), read->end(), pixels.begin());
    }
    return pixels;
  }

  // The window's pixels as the X server has them, 0xRRGGBB row after row, and its size.
  struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<int> rgb;
  };
  WindowPixels ShownWindow() {
    const std::string window = testing_support::FocusedWindow(x_, "presenting-test");
    const testing_support::WindowGeometry g = testing_support::GeometryOf(x_, window);
    const std::string name = x_.Name();
    const std::optional<std::vector<int>> read = testing_support::InChild([&] {
      std::optional<std::vector<int>> rgb;
      Display* display = XOpenDisplay(name.c_str());
      if (display == nullptr) {
        return rgb;
      }
      XImage* image =
          XGetImage(display, DefaultRootWindow(display), g.x, g.y, static_cast<unsigned>(g.width),
                    static_cast<unsigned>(g.height), AllPlanes, ZPixmap);
      if (image != nullptr) {
        rgb.emplace();
        for (int y = 0; y < g.height; ++y) {
          for (int x = 0; x < g.width; ++x) {
            rgb->push_back(static_cast<int>(XGetPixel(image, x, y) & 0xFFFFFF));
          }
        }
        XDestroyImage(image);
      }
      XCloseDisplay(display);
      return rgb;
    });
    return {g.width, g.height, read.value_or(std::vector<int>{})};
  }

  // Resizes the window as a window manager would.
  void Resize(int width, int height) {
    const std::string window = testing_support::FocusedWindow(x_, "presenting-test");
    testing_support::OutputOn(x_, {"xdotool", "windowsize", "--sync", window, std::to_string(width),
                                   std::to_string(height)});
  }

  // Looks at the keys for `seconds`, the window's events handled meanwhile.
  void KeepLooking(double seconds) {
    const double start = Seconds();
    while (Seconds() - start < seconds) {
      p_->keyboard.KeyPressed();
    }
  }

  // Looks at the keys until the frame has been shown.
  void LetItShow() {
    const double start = Seconds();
    const int before = presents_.started;
    while (presents_.started == before && Seconds() - start < 10) {
      p_->keyboard.KeyPressed();
    }
  }

  VirtualDisplay x_;
  std::unique_ptr<ScopedEnv> display_;
  ScopedEnv video_{"SDL_VIDEODRIVER", "x11"};
  ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
  Presents presents_;
  std::unique_ptr<platform::sdl::Machine> machine_;
  std::unique_ptr<platform::Platform> p_;
};

// Whichever way the window is drawn.
TEST_F(WindowMachine, ShowsExactlyTheFrameAfterScatteredChanges) {
  for (const WayToDraw& c : WaysToDraw()) {
    ScopedEnv driver("SDL_RENDER_DRIVER", c.driver);
    if (c.driver != nullptr) {
      Start();
    }
    if (machine_->PresenterName() != c.presenter && c.driver != nullptr) {
      continue;  // a renderer this display could not give: the surface stood in
    }
    EXPECT_EQ(machine_->PresenterName(), c.presenter);
    platform::Graphics& g = p_->graphics;
    std::mt19937 random(5);
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 60; ++i) {
        g.SetColor(static_cast<int>(random() % 16));
        g.Circle(static_cast<int>(random() % 640), static_cast<int>(random() % 480), 1 + i % 3);
      }
      g.SetFillStyle(static_cast<int>(random() % 16));
      g.Bar(static_cast<int>(random() % 600), static_cast<int>(random() % 440), 630, 470);
      LetItShow();
      ASSERT_EQ(Shown(), g.Frame().pixels) << machine_->PresenterName() << ", round " << round;
    }
  }
}

// Where the window's pixels differ from `frame` placed at `place`, against the sharp scale
// drawn in software: inside each block of a picture pixel its colour exactly, across the edges
// of blocks the blend within `tolerance` in each channel (a GPU rounds its own way), black all
// around. Empty when they do not differ.
std::string Unlike(const std::vector<int>& rgb, int width, int height, const ScreenPlace& place,
                   const Pixels& frame, int tolerance) {
  if (rgb.size() != std::size_t(width) * height) {
    return "the window could not be read";
  }
  std::array<std::uint32_t, 16> colours{};
  for (int c = 0; c < 16; ++c) {
    colours[std::size_t(c)] = static_cast<std::uint32_t>(testing_support::PaletteRgb(c));
  }
  platform::machine::SharpScaler scaler;
  scaler.Place(place);
  std::vector<std::uint32_t> expected(std::size_t(place.width) * place.height);
  scaler.Draw(frame.data(), colours, {0, 0, kScreenWidth, kScreenHeight},
              reinterpret_cast<std::uint8_t*>(expected.data()), std::ptrdiff_t{place.width} * 4);
  const auto across = platform::machine::MakeSharpAxis(kScreenWidth, place.width, place.prescale);
  const auto down = platform::machine::MakeSharpAxis(kScreenHeight, place.height, place.prescale);
  const auto where = [](int x, int y) {
    return " at " + std::to_string(x) + "," + std::to_string(y);
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto shown = static_cast<std::uint32_t>(rgb[std::size_t(y) * width + x]);
      const int ox = x - place.x;
      const int oy = y - place.y;
      if (ox < 0 || oy < 0 || ox >= place.width || oy >= place.height) {
        if (shown != 0) {
          return "not black around the picture" + where(x, y);
        }
        continue;
      }
      const std::uint32_t want = expected[std::size_t(oy) * place.width + ox];
      if (across.weight[std::size_t(ox)] == 0 && down.weight[std::size_t(oy)] == 0) {
        if (shown != want) {
          return "a block is not its colour" + where(x, y);
        }
        continue;
      }
      for (int shift : {0, 8, 16}) {
        const int off = std::abs(static_cast<int>((shown >> shift) & 255) -
                                 static_cast<int>((want >> shift) & 255));
        if (off > tolerance) {
          return "an edge is not the blend of its blocks" + where(x, y) + " off by " +
                 std::to_string(off);
        }
      }
    }
  }
  return {};
}

// How far a renderer's blend across an edge may be from ours, in each channel.
constexpr int kEdgeTolerance = 8;

// A window of no whole multiple of the picture is filled on its binding side, the picture
// centred, each pixel a block of its colour with only its edges blended; the whole multiple
// only, when asked. Shown whole, and then after scattered changes, whichever way it is drawn.
TEST_F(WindowMachine, AWindowOfNoWholeMultipleIsFilledAtASharpScale) {
  struct Case {
    int width, height;
    Scaling scaling;
  };
  const std::vector<Case> cases = {
      {1366, 768, Scaling::kFill}, {800, 600, Scaling::kFill}, {1366, 768, Scaling::kInteger}};
  for (const WayToDraw& way : WaysToDraw()) {
    ScopedEnv driver("SDL_RENDER_DRIVER", way.driver);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.presenter) + ", " + std::to_string(c.width) + "x" +
                   std::to_string(c.height) +
                   (c.scaling == Scaling::kInteger ? ", whole multiples" : ""));
      Start(c.scaling);
      if (machine_->PresenterName() != way.presenter) {
        break;  // a renderer this display could not give
      }
      // A window showing its picture, then resized. (Resized before its first picture, this
      // X server's software OpenGL draws that picture into buffers of the old size.)
      LetItShow();
      Resize(c.width, c.height);
      const ScreenPlace place = platform::machine::PlaceScreen(c.width, c.height, c.scaling);
      ASSERT_EQ(place.Whole(), c.scaling == Scaling::kInteger);
      platform::Graphics& g = p_->graphics;
      std::mt19937 random(9);
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          g.PutPixel(x, y, static_cast<int>(random() % 16));
        }
      }
      for (int round = 0; round < 2; ++round) {
        if (round == 1) {
          for (int i = 0; i < 40; ++i) {
            g.SetColor(static_cast<int>(random() % 16));
            g.Circle(static_cast<int>(random() % 640), static_cast<int>(random() % 480), 1 + i % 4);
          }
        }
        std::string unlike = "not shown";
        LetItShow();
        for (int tries = 0; tries < 20 && !unlike.empty(); ++tries) {
          if (tries > 0) {
            KeepLooking(0.1);  // a resize may still be on its way
          }
          const WindowPixels shown = ShownWindow();
          ASSERT_EQ(shown.width, c.width);
          ASSERT_EQ(shown.height, c.height);
          unlike =
              Unlike(shown.rgb, shown.width, shown.height, place, g.Frame().pixels, kEdgeTolerance);
        }
        EXPECT_EQ(unlike, "") << "round " << round;
      }
    }
  }
}

// The game's loop at its fastest, a fall each hundredth (look at the keys, ask the timer),
// looks a few times a hundredth: between its yes answers it waits on the timer's word, though
// every reading it may act on comes at once. (Sleeping at every look that saw the same as the
// one before, it fell every other hundredth; sleeping at none, it looked thousands of times.)
TEST_F(WindowMachine, TheGameLoopAtItsFastestLooksAFewTimesAHundredth) {
  LetItShow();
  game::rules::IntervalTimer timer(p_->clock);
  timer.interval = game::rules::Hundredths{0};
  timer.Restart();
  int looks = 1;
  int falls = 0;
  while (falls < 30) {
    p_->keyboard.KeyPressed();
    looks += 2;
    if (timer.Elapsed()) {
      ++falls;
      ++looks;  // its restart
    }
  }
  EXPECT_LE(looks, 30 * 6 + 10);
}

// The pause screen's loop: a changed frame each step, paced, looking at the keys. It never runs
// faster than 60 steps a second, shows its steps, and the keys typed meanwhile all arrive, in
// order.
TEST_F(WindowMachine, AnAnimationKeepsItsPaceAndItsKeysInOrder) {
  LetItShow();
  const std::string typed = "pacedkeys12";
  testing_support::ChildProcess::Options options;
  options.environment = testing_support::WindowEnvironment(x_);
  testing_support::ChildProcess typist({"xdotool", "type", "--delay", "30", typed}, options);
  ASSERT_TRUE(typist.Started());

  platform::Graphics& g = p_->graphics;
  std::string read;
  int steps = 0;
  const int presentsBefore = presents_.started;
  const double start = Seconds();
  while ((read.size() < typed.size() || steps < 30) && Seconds() - start < 20) {
    g.SetFillStyle(steps % 16);
    g.Bar(0, 0, 639, 479);
    g.PaceFrame();
    ++steps;
    while (p_->keyboard.KeyPressed()) {
      read.push_back(static_cast<char>(p_->keyboard.ReadKey()));
    }
  }
  const double spent = Seconds() - start;
  EXPECT_EQ(read, typed);
  EXPECT_GE(spent, (steps - 2) / 60.0);
  // Shown as it goes (how many of its steps depends on how fast the machine presents).
  EXPECT_GE(presents_.started - presentsBefore, 2);
  typist.Wait(10000);
}

// Hundredths from `from` to `to`, across midnight too.
int HundredthsBetween(const platform::TimeOfDay& from, const platform::TimeOfDay& to) {
  constexpr int kDay = 24 * 360'000;
  return (static_cast<int>(platform::HundredthsOfDay(to)) -
          static_cast<int>(platform::HundredthsOfDay(from)) + kDay) %
         kDay;
}

// A program that says how long nothing is due, as a timer does while the title shows or a block
// hangs between falls, sleeps that long: a few looks, not one or two a hundredth. A key still
// ends the wait as it comes.
TEST_F(WindowMachine, AWaitThatNothingIsDueForSleepsUntilThenOrAKey) {
  LetItShow();
  struct Case {
    const char* what;
    bool pollsKeys;
  };
  for (const Case& c : {Case{"reading the clock", false}, Case{"polling the keys too", true}}) {
    SCOPED_TRACE(c.what);
    const platform::TimeOfDay start = p_->clock.GetTime();
    platform::TimeOfDay last = start;
    int looks = 1;
    while (HundredthsBetween(start, last) < 50) {
      if (c.pollsKeys) {
        ASSERT_FALSE(p_->keyboard.KeyPressed());
        ++looks;
      }
      last = p_->clock.GetTimeWhenDue(
          last, static_cast<std::uint32_t>(50 - HundredthsBetween(start, last)));
      ++looks;
    }
    EXPECT_LE(looks, 8);
  }

  testing_support::ChildProcess::Options options;
  options.environment = testing_support::WindowEnvironment(x_);
  testing_support::ChildProcess typist({"xdotool", "type", "k"}, options);
  ASSERT_TRUE(typist.Started());
  const platform::TimeOfDay start = p_->clock.GetTime();
  platform::TimeOfDay last = start;
  bool key = false;
  while (!key && HundredthsBetween(start, last) < 1000) {
    key = p_->keyboard.KeyPressed();
    last = p_->clock.GetTimeWhenDue(
        last, static_cast<std::uint32_t>(1000 - HundredthsBetween(start, last)));
  }
  EXPECT_TRUE(key) << "the wait of ten seconds ran out first";
  typist.Wait(10000);
}

}  // namespace
