// Game controllers on the machine in a window on a virtual X server, through SDL's virtual
// joystick: their keys reach the program's buffer, a controller plugged in while the machine
// runs works at once, and a wait with one plugged in does not spin.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_machine.h"
#include "strokes.h"
#include "support/child_process.h"
#include "support/scoped_env.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::VirtualDisplay;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Watch : public platform::sdl::MachineProbe {
 public:
  void PresentStart(std::int64_t) override { ++presents; }
  void Woke(std::int64_t) override { ++wakes; }
  int presents = 0;
  int wakes = 0;
};

int HundredthsBetween(const platform::TimeOfDay& from, const platform::TimeOfDay& to) {
  constexpr int kDay = 24 * 360'000;
  return (static_cast<int>(platform::HundredthsOfDay(to)) -
          static_cast<int>(platform::HundredthsOfDay(from)) + kDay) %
         kDay;
}

class PadMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_X_SERVER(x_);
    display_ = std::make_unique<ScopedEnv>("DISPLAY", x_.Name().c_str());
    Start(true);
  }
  void Start(bool gamepads) {
    Unplug();
    p_.reset();
    machine_.reset();
    watch_ = Watch{};
    platform::sdl::MachineOptions options;
    options.title = "gamepad-test";
    options.probe = &watch_;
    options.gamepads = gamepads;
    machine_ = std::make_unique<platform::sdl::Machine>(options);
    p_ = std::make_unique<platform::Platform>(machine_->GetBackend(), "");
    p_->graphics.InitGraph();
    ASSERT_TRUE(machine_->WindowOpen()) << SDL_GetError();
  }
  void TearDown() override {
    Unplug();
    p_.reset();
    machine_.reset();
  }

  // Looks at the keys until the window has shown its first picture; the machine's controllers
  // start then.
  void LetItShow() {
    const double start = Seconds();
    while (watch_.presents == 0 && Seconds() - start < 10) {
      p_->keyboard.KeyPressed();
    }
    ASSERT_GT(watch_.presents, 0);
    Quiet(5);
  }

  // A controller with every button and axis of SDL's own layout, as a real one maps.
  void PlugIn() {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    joystickStarted_ = true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
  }
  // Whether the machine has opened the controller (before, SDL keeps what it does from the
  // machine).
  bool Opened() {
    return SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joystick_)) != nullptr;
  }
  // Lets the machine wait until it has opened the controller, a second at most.
  void LetItOpen() {
    const platform::TimeOfDay start = p_->clock.GetTime();
    while (!Opened() && HundredthsBetween(start, p_->clock.GetTime()) < 100) {
      KeyWithin(1);
    }
    ASSERT_TRUE(Opened()) << "not opened after a second";
  }
  void Unplug() {
    if (joystick_ != nullptr) {
      SDL_JoystickClose(joystick_);
      joystick_ = nullptr;
    }
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
      if (SDL_JoystickIsVirtual(i) == SDL_TRUE) {
        SDL_JoystickDetachVirtual(i);
      }
    }
    if (joystickStarted_) {
      SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
      joystickStarted_ = false;
    }
  }
  void Button(int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void Axis(int axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
  }

  // The next key in the program's buffer as keys_testing::Show writes it, waiting up to
  // `hundredths` for it as a program does that says nothing is due; empty if none came.
  std::string KeyWithin(int hundredths) {
    const platform::TimeOfDay start = p_->clock.GetTime();
    platform::TimeOfDay last = start;
    while (!p_->keyboard.KeyPressed()) {
      const int passed = HundredthsBetween(start, last);
      if (passed >= hundredths) {
        return "";
      }
      last = p_->clock.GetTimeWhenDue(last, static_cast<std::uint32_t>(hundredths - passed));
    }
    const std::uint8_t c = p_->keyboard.ReadKey();
    const platform::KeyStroke stroke = c != 0
                                           ? platform::KeyStroke::Char(c)
                                           : platform::KeyStroke::Extended(p_->keyboard.ReadKey());
    return keys_testing::Show({stroke});
  }

  // A wait of `hundredths` in which the program reads whatever keys come.
  void Quiet(int hundredths) {
    const platform::TimeOfDay start = p_->clock.GetTime();
    for (int passed = 0; passed < hundredths;
         passed = HundredthsBetween(start, p_->clock.GetTime())) {
      KeyWithin(hundredths - passed);
    }
  }

  VirtualDisplay x_;
  std::unique_ptr<ScopedEnv> display_;
  ScopedEnv video_{"SDL_VIDEODRIVER", "x11"};
  ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
  Watch watch_;
  std::unique_ptr<platform::sdl::Machine> machine_;
  std::unique_ptr<platform::Platform> p_;
  bool joystickStarted_ = false;
  SDL_Joystick* joystick_ = nullptr;
};

// What the player does with the controller alone, from the menu through a game, and the key
// each gives the program.
struct Move {
  const char* what;
  enum { kButton, kStick } kind;
  int which;
  int value;  // how far a stick is pushed
  const char* key;
};
const std::vector<Move> kPlayedWithThePad = {
    {"menu: down to the next item", Move::kButton, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, "0+80 "},
    {"menu: back up", Move::kStick, SDL_CONTROLLER_AXIS_LEFTY, -30000, "0+72 "},
    {"menu: play", Move::kButton, SDL_CONTROLLER_BUTTON_A, 0, "32 "},
    {"game: block left", Move::kButton, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, "0+75 "},
    {"game: block right", Move::kStick, SDL_CONTROLLER_AXIS_LEFTX, 30000, "0+77 "},
    {"game: colours down", Move::kStick, SDL_CONTROLLER_AXIS_LEFTY, 30000, "0+80 "},
    {"game: drop", Move::kButton, SDL_CONTROLLER_BUTTON_A, 0, "32 "},
    {"game: pause", Move::kButton, SDL_CONTROLLER_BUTTON_START, 0, "112 "},
    {"pause: any key ends it", Move::kButton, SDL_CONTROLLER_BUTTON_Y, 0, "13 "},
    {"game: give up", Move::kButton, SDL_CONTROLLER_BUTTON_B, 0, "27 "},
    {"hall of fame: a name ends with Enter", Move::kButton, SDL_CONTROLLER_BUTTON_X, 0, "13 "},
    {"menu: end the game", Move::kButton, SDL_CONTROLLER_BUTTON_BACK, 0, "27 "},
};

TEST_F(PadMachine, ItsButtonsAndStickGiveTheProgramsKeysPluggedInBeforeOrWhileItRuns) {
  for (const bool whileRunning : {false, true}) {
    SCOPED_TRACE(whileRunning ? "plugged in while the machine runs" : "plugged in before");
    if (!whileRunning) {
      PlugIn();
      LetItShow();
    } else {
      Unplug();
      Quiet(5);
      PlugIn();
      LetItOpen();
    }
    for (const Move& m : kPlayedWithThePad) {
      if (m.kind == Move::kButton) {
        Button(m.which, true);
      } else {
        Axis(m.which, m.value);
      }
      EXPECT_EQ(KeyWithin(300), m.key) << m.what;
      if (m.kind == Move::kButton) {
        Button(m.which, false);
      } else {
        Axis(m.which, 0);
      }
    }
    // Letting go of the last gives nothing.
    EXPECT_EQ(KeyWithin(20), "");
  }
}

// As the editors' machines are.
TEST_F(PadMachine, AMachineNotAskedForControllersTakesNone) {
  Start(false);
  PlugIn();
  LetItShow();
  Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(KeyWithin(50), "");
}

TEST_F(PadMachine, AHeldDirectionRepeatsUntilLetGo) {
  PlugIn();
  LetItShow();
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(KeyWithin(300), "0+77 ") << "key " << i;
  }
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  // A repeat already in the buffer may still come; then nothing more.
  const std::string next = KeyWithin(10);
  EXPECT_TRUE(next.empty() || next == "0+77 ") << next;
  EXPECT_EQ(KeyWithin(80), "");
}

// A controller that SDL must be asked about (this one has no device to watch) is asked every
// 8 ms; a held direction adds its repeats. Without one, the wait sleeps to its end. (A wait
// that spins wakes thousands of times in a third of a second.)
TEST_F(PadMachine, AWaitWithAControllerPluggedInDoesNotSpin) {
  LetItShow();
  struct Case {
    const char* what;
    bool plugged;
    bool held;
    int most;
  };
  // 38 looks in 0.3 s, 9 repeats (mostly at the same wakes), and a few wakes besides.
  for (const Case& c :
       {Case{"no controller", false, false, 8}, Case{"a controller", true, false, 50},
        Case{"a direction held", true, true, 60}}) {
    SCOPED_TRACE(c.what);
    if (c.plugged) {
      PlugIn();
      Quiet(5);
    }
    if (c.held) {
      Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
      ASSERT_EQ(KeyWithin(100), "0+72 ");
    }
    const int before = watch_.wakes;
    Quiet(30);
    EXPECT_LE(watch_.wakes - before, c.most);
    if (c.held) {
      Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    }
    Unplug();
  }
}

}  // namespace
