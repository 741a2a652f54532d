// The real machine without a window: its sound through SDL's file-writing audio driver, and
// the demonstration program's text mode and missing display.
#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/speaker_queue.h"
#include "platform/machine/speaker_renderer.h"
#include "platform/machine/speaker_timeline.h"
#include "support/child_process.h"
#include "support/raw_samples.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using platform::machine::kFramesPerMs;
using platform::machine::TimelineSpeaker;
using testing_support::ChildProcess;
using testing_support::EnvironmentKept;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Tests here change the environment of the test program itself.
const bool kEnvironmentChecked = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentKept);
  return true;
}();

std::vector<std::int16_t> Samples(const std::string& path) {
  return testing_support::ReadRawSamples(path);
}

// Sign changes in [from, to): twice the frequency times the length of a steady tone.
int Crossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int count = 0;
  for (std::size_t i = from + 1; i < to && i < s.size(); ++i) {
    count += (s[i - 1] < 0) != (s[i] < 0);
  }
  return count;
}

// The first sounding sample; the size of `s` when there is none.
std::size_t FirstSound(const std::vector<std::int16_t>& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == 0) {
    ++i;
  }
  return i;
}

// Sound goes to a file through SDL's disk audio driver, for the test's length only.
class MachineSound : public ::testing::Test {
 protected:
  TempDir dir;
  const std::string file = dir.Path("sound.raw");
  ScopedEnv driver_{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv driverFile_{"SDL_DISKAUDIOFILE", file.c_str()};
};

TEST_F(MachineSound, TheDevicePathPlaysTheTuneAsTheRendererMakesIt) {
  // Long enough for SDL's disk driver, which runs a few per cent faster than real time, to
  // overtake changes that kept to real time; short notes at the end.
  struct Note {
    std::uint16_t hz;  // 0: a rest
    std::uint16_t ms;
    std::uint32_t divisor;
  };
  const Note tune[] = {{440, 50, 2711}, {880, 30, 1355}, {660, 900, 1807},
                       {1000, 1, 1193}, {0, 2, 0},       {523, 20, 2281}};

  // The same tune rendered directly, from frame 0.
  platform::machine::SpeakerQueue queue(16);
  platform::machine::SpeakerRenderer renderer(queue);
  std::int64_t frame = 0;
  for (const Note& note : tune) {
    queue.Push({frame, note.divisor});
    frame += note.ms * kFramesPerMs;
  }
  queue.Push({frame, 0});
  std::vector<std::int16_t> expected(static_cast<std::size_t>(frame) + 200 * kFramesPerMs);
  renderer.Render(expected);
  const std::size_t expectedStart = FirstSound(expected);

  // A busy machine may hold the program up too long for a change to keep its frame: the tune
  // is played again, up to kPlays times, until the program kept up.
  constexpr int kPlays = 3;
  std::int64_t lateCalls = 0;
  std::int64_t lateChanges = 0;
  int plays = 0;
  while (plays < kPlays) {
    ++plays;
    platform::sdl::Machine machine({});
    platform::Platform p(machine.GetBackend(), "");
    for (const Note& note : tune) {
      if (note.hz == 0) {
        p.speaker.NoSound();
      } else {
        p.speaker.Sound(note.hz);
      }
      p.speaker.Delay(note.ms);
    }
    p.speaker.NoSound();
    if (!machine.HasAudio()) {
      GTEST_SKIP() << "SDL's disk audio driver is not available";
    }
    // The device plays all of it, from its first note a lead or so in, before it closes; its
    // thread may lag on a busy machine.
    const auto needed =
        static_cast<std::int64_t>(expected.size()) + 2 * TimelineSpeaker::kLeadFrames;
    for (int waits = 0; waits < 200 && machine.AudioFrames() < needed; ++waits) {
      p.speaker.Delay(50);
    }
    lateCalls = machine.LateSpeakerCalls();
    lateChanges = machine.LateSpeakerChanges();
    if (lateCalls == 0) {
      break;
    }
  }
  RecordProperty("plays", plays);
  if (lateCalls > 0) {
    GTEST_SKIP() << "in each of " << kPlays << " plays the program came too late to keep some of "
                 << "the tune's changes on their frames (" << lateCalls << " in the last): the "
                 << "machine was too busy, so the samples are not compared";
  }
  // The program kept up, so every change reached the device before it played that frame.
  EXPECT_EQ(lateChanges, 0);

  const std::vector<std::int16_t> written = Samples(file);
  const std::size_t start = FirstSound(written);
  ASSERT_LT(start, written.size()) << "nothing but silence";
  // Sample for sample what the renderer makes: every note, and the sound fading out after.
  const std::size_t tuneStart = start - expectedStart;
  ASSERT_GE(written.size(), tuneStart + expected.size());
  for (std::size_t i = expectedStart; i < expected.size(); ++i) {
    ASSERT_EQ(written[tuneStart + i], expected[i]) << "frame " << i << " of the tune";
  }
}

TEST_F(MachineSound, AQuietDeviceIsLetGoAndOpenedAgainForTheNextTone) {
  platform::sdl::MachineOptions options;
  options.releaseAudioAfterMs = 50;
  platform::sdl::Machine machine(options);
  platform::Platform p(machine.GetBackend(), "");
  // Silence and delays alone open nothing.
  p.speaker.NoSound();
  p.speaker.Delay(5);
  EXPECT_FALSE(machine.HasAudio());
  p.speaker.Sound(440);
  p.speaker.Delay(20);
  p.speaker.NoSound();
  ASSERT_TRUE(machine.HasAudio());
  // Looking at the clock now and then, for 20 seconds at most.
  for (int reads = 0; reads < 2000 && machine.HasAudio(); ++reads) {
    p.clock.GetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(machine.HasAudio());
  p.speaker.Sound(880);
  p.speaker.Delay(100);
  EXPECT_TRUE(machine.HasAudio());
  p.speaker.NoSound();
  p.speaker.Delay(400);
  // The device opened again writes its file anew: the second tone.
  const std::vector<std::int16_t> written = Samples(file);
  const std::size_t start = FirstSound(written);
  ASSERT_GE(written.size(), start + 100 * kFramesPerMs);
  EXPECT_NEAR(Crossings(written, start + 96, start + 100 * kFramesPerMs), 2 * 880 * 98 / 1000, 3);
}

// Closing the window, on SDL's windowless video driver.
class MachineClose : public ::testing::Test {
 protected:
  static void Close() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }

  ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
};

TEST_F(MachineClose, EndsAGameWithStatus0) {
  platform::sdl::Machine machine({});
  platform::Platform p(machine.GetBackend(), "");
  bool closed = false;
  const int status = platform::RunProgram(p, [&] {
    p.graphics.InitGraph();
    EXPECT_TRUE(machine.WindowOpen());
    Close();
    try {
      p.keyboard.ReadKey();
    } catch (const platform::ProgramEnd& end) {
      // Told from another end, so the game can keep a name being entered.
      closed = end.closed;
      throw;
    }
    ADD_FAILURE() << "the program went on after the window was closed";
    return 7;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(closed);
}

TEST_F(MachineClose, ArrivesInAnEditorAsEsc) {
  platform::sdl::MachineOptions options;
  options.onClose = platform::sdl::OnClose::kEscape;
  platform::sdl::Machine machine(options);
  platform::Platform p(machine.GetBackend(), "");
  p.graphics.InitGraph();
  ASSERT_TRUE(machine.WindowOpen());
  Close();
  EXPECT_EQ(p.keyboard.ReadKey(), 27);
  EXPECT_FALSE(p.keyboard.KeyPressed());
}

// The mouse beside the keys, on SDL's windowless video driver: its screen is the window, one
// window pixel to a screen pixel.
class MachinePointer : public ::testing::Test {
 protected:
  static void Push(SDL_Event event) { SDL_PushEvent(&event); }
  static SDL_Event KeyDown(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return e;
  }
  static SDL_Event Button(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Motion(int x, int y, Uint32 state) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = state;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }

  // What a program waiting for input reads, pointer events first as the editors take them,
  // up to F10: a key's codes (1000 and the second code of an extended key), or "P x y" /
  // "D x y".
  static std::vector<std::string> Inputs(platform::Platform& p) {
    std::vector<std::string> got;
    while (got.empty() || got.back() != "1068") {
      p.keyboard.WaitForInput();
      if (p.keyboard.PointerWaiting()) {
        const platform::PointerEvent e = p.keyboard.ReadPointer();
        got.push_back((e.kind == platform::PointerEvent::Kind::kPress ? "P " : "D ") +
                      std::to_string(e.x) + " " + std::to_string(e.y));
      } else {
        const int c = p.keyboard.ReadKey();
        got.push_back(std::to_string(c == 0 ? 1000 + p.keyboard.ReadKey() : c));
      }
    }
    return got;
  }

  ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
};

TEST_F(MachinePointer, ClicksAndKeysThatCameTogetherAreReadInTheOrderTheyCame) {
  platform::sdl::Machine machine({});
  platform::Platform p(machine.GetBackend(), "");
  p.graphics.InitGraph();
  ASSERT_TRUE(machine.WindowOpen());
  // The program has asked for input once: from then on the mouse is its.
  Push(KeyDown(SDL_SCANCODE_F10));
  EXPECT_EQ(Inputs(p), std::vector<std::string>{"1068"});

  Push(KeyDown(SDL_SCANCODE_UP));
  Push(Button(10, 20));
  Push(KeyDown(SDL_SCANCODE_DOWN));
  Push(KeyDown(SDL_SCANCODE_ESCAPE));
  Push(Motion(30, 40, SDL_BUTTON_LMASK));
  Push(Motion(31, 41, 0));                 // no button held: no drag
  Push(Button(50, 60, SDL_BUTTON_RIGHT));  // only the left button paints
  Push(Button(639, 479));
  Push(KeyDown(SDL_SCANCODE_LEFT));
  Push(KeyDown(SDL_SCANCODE_F10));
  EXPECT_EQ(Inputs(p), (std::vector<std::string>{"1072", "P 10 20", "1080", "27", "D 30 40",
                                                 "P 639 479", "1075", "1068"}));
}

// Full screen hides the pointer from a program that never takes the mouse (the game), not from
// one that paints with it (the editors).
TEST_F(MachinePointer, FullScreenHidesThePointerOnlyFromAProgramWithoutTheMouse) {
  for (const bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "with the mouse" : "keys only");
    platform::sdl::Machine machine({});
    platform::Platform p(machine.GetBackend(), "");
    p.graphics.InitGraph();
    ASSERT_TRUE(machine.WindowOpen());
    SDL_Event altEnter = KeyDown(SDL_SCANCODE_RETURN);
    altEnter.key.keysym.mod = KMOD_LALT;
    Push(altEnter);
    Push(KeyDown(SDL_SCANCODE_F10));
    if (mouse) {
      EXPECT_EQ(Inputs(p), std::vector<std::string>{"1068"});
    } else {
      p.keyboard.WaitForKey();
      EXPECT_EQ(p.keyboard.ReadKey(), 0);
      EXPECT_EQ(p.keyboard.ReadKey(), 68);
    }
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), mouse ? SDL_ENABLE : SDL_DISABLE);
  }
}

TEST_F(MachineClose, ARunTimeErrorWithNoBoxToShowItInStillEndsTheProgram) {
  // Standard error is no terminal under the test runner, so the report is offered in a message
  // box too; with no window system to show one the program still ends at once.
  ScopedEnv noX("DISPLAY", nullptr);
  ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
  platform::sdl::Machine machine({});
  platform::Platform p(machine.GetBackend(), "");
  const int status = platform::RunProgram(p, [&] {
    p.graphics.InitGraph();
    p.RuntimeError(2, "Test");
    return 0;
  });
  EXPECT_EQ(status, 2);
}

// No display to be had: whatever could lead the machine to one is taken away, and the
// environment is put back afterwards.
class MachineNoDisplay : public ::testing::Test {
 protected:
  MachineNoDisplay() {
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"}) {
      Change(name, nullptr);
    }
  }
  ~MachineNoDisplay() override {
    // Backwards, so a variable changed twice gets its first value back.
    while (!changes_.empty()) {
      changes_.pop_back();
    }
  }

  // Sets the variable, or takes it away for nullptr, until the test ends.
  void Change(const char* name, const char* value) {
    changes_.push_back(std::make_unique<ScopedEnv>(name, value));
  }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> changes_;
};

TEST_F(MachineNoDisplay, OpensNoWindowOnADriverThatShowsNothing) {
  platform::sdl::Machine machine({});
  platform::Platform p(machine.GetBackend(), "");
  p.graphics.InitGraph();
  EXPECT_FALSE(machine.WindowOpen());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "video left running";
}

TEST_F(MachineNoDisplay, OpensOnADriverThatShowsNothingWhenSdlVideodriverNamesIt) {
  // Drawn in software: the system's GL keeps memory that the sanitizers' leak checker cannot
  // name.
  Change("SDL_RENDER_DRIVER", "software");
  Change("SDL_FRAMEBUFFER_ACCELERATION", "0");
  for (const char* asked : {"offscreen", "OFFSCREEN", "x11,offscreen", "dummy"}) {
    SCOPED_TRACE(asked);
    Change("SDL_VIDEODRIVER", asked);
    platform::sdl::Machine machine({});
    platform::Platform p(machine.GetBackend(), "");
    p.graphics.InitGraph();
    EXPECT_TRUE(machine.WindowOpen());
  }
}

TEST(MachineText, EndOfInputInTextModeEndsWithStatus2) {
  ChildProcess::Options options;
  options.pipeOutput = true;
  ChildProcess demo({PLATFORM_DEMO}, options);
  ASSERT_TRUE(demo.Started());
  EXPECT_EQ(demo.ReadLine(20000), "demo ");
  EXPECT_EQ(demo.Wait(20000), 2);
}

TEST(MachineText, TextModeKeysComeFromStandardInput) {
  ChildProcess::Options options;
  options.pipeInput = true;
  options.pipeOutput = true;
  ChildProcess demo({PLATFORM_DEMO, "file name"}, options);
  ASSERT_TRUE(demo.Started());
  EXPECT_EQ(demo.ReadLine(20000), "demo file name");
  demo.Write("a\x1b[A\n");
  demo.CloseInput();
  std::vector<std::string> codes;
  while (std::optional<std::string> line = demo.ReadLine(20000)) {
    codes.push_back(line->substr(0, line->find(" at ")));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"key 97", "key 0", "key 72", "key 13"}));
  EXPECT_EQ(demo.Wait(20000), 2);
}

TEST(MachineText, NoDisplayEndsAtTheFirstDrawingWithOneLineAndStatus1) {
  ChildProcess::Options options;
  options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"};
  options.pipeInput = true;
  options.pipeOutput = true;
  ChildProcess demo({PLATFORM_DEMO}, options);
  ASSERT_TRUE(demo.Started());
  EXPECT_EQ(demo.ReadLine(20000), "demo ");
  demo.Write("g");
  std::optional<std::string> key = demo.ReadLine(20000);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->substr(0, 7), "key 103");
  EXPECT_EQ(demo.ReadLine(20000), "Graphics error: no graphics display could be opened.");
  EXPECT_EQ(demo.Wait(20000), 1);
}

}  // namespace
