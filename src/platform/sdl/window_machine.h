#pragma once

#include <SDL.h>
#include <poll.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/data_places.h"
#include "platform/file_service.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/machine/clocks.h"
#include "platform/machine/input_queue.h"
#include "platform/machine/paced_parts.h"
#include "platform/machine/parts.h"
#include "platform/message_boxes.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/sdl/controllers.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/sdl/terminal_keys.h"
#include "platform/sdl/window_boxes.h"
#include "platform/sdl/window_screen.h"
#include "platform/sdl/window_sound.h"

namespace platform::sdl {

// What Machine (sdl_machine.h) is made of: the window (WindowScreen), the sound card
// (WindowSound), the game controllers (Controllers) and the terminal, wired to the
// platform's services and the pacer.
//
// Everything runs on the program's thread except the audio callback. Whenever the program
// polls, waits or reads the clock the machine handles window events and shows the framebuffer
// if it has changed, at most once a display refresh. It sleeps where the pacer lets it (see
// machine::Pacer): in the program's waits, and at a reading the program has said nothing is due
// before. A game controller's input and a held direction's repeats are keys too (a controller
// SDL names no device for is looked at every 8 ms).
//
// The services and the window's keys are in window_machine.cpp; the events and the sleeps
// between them in window_wait.cpp.
class WindowMachine {
 public:
  explicit WindowMachine(MachineOptions options);
  ~WindowMachine();
  WindowMachine(const WindowMachine&) = delete;
  WindowMachine& operator=(const WindowMachine&) = delete;

  Backend GetBackend();
  void FlushText() { text_.Flush(); }
  const WindowScreen& Screen() const { return screen_; }
  const WindowSound& Sound() const { return sound_; }
  // See Machine::ReplayIdle.
  bool ReplayIdle(std::int64_t deadlineNs);

 private:
  // The services' adaptors (machine/parts.h).
  friend struct machine::Adaptors;
  using Paced = machine::PacedParts<WindowMachine, machine::SteadyClockNs, machine::WallClockNs>;
  friend Paced;

  // The services (machine::PartsOf).
  bool OpenScreen(Framebuffer& frame);
  void CloseScreen();
  void PaceFrame() { paced_.pacer().PaceFrame(); }
  void PollKeys(KeyBuffer& buffer);
  void WaitKeys(KeyBuffer& buffer);
  // Until a key or a pointer event is waiting; from the first call on, the mouse's clicks and
  // drags on the screen go into `pointer`.
  void WaitInput(KeyBuffer& buffer, PointerQueue& pointer);
  machine::SpeakerOutput::Call SpeakerCall(bool tone);
  machine::TimelineSpeaker& SpeakerTimeline() { return sound_.Timeline(); }
  TimeOfDay ReadClock(const TimeOfDay* last, std::uint32_t hundredths);
  void SetTitle(std::string_view title) { screen_.SetTitle(title); }

  // For the pacer (machine::PacerDevice).
  std::uint64_t Arrivals() const { return arrivals_; }
  std::uint64_t Drawn() const { return screen_.Frame() != nullptr ? screen_.Frame()->version : 0; }
  // Keys typed at the terminal are only seen by looking.
  bool InputWakes() const { return screen_.Window() != nullptr; }
  // Sleeps after handling the window's events that have come.
  void WaitUntil(std::int64_t whenNs, std::optional<std::uint64_t> untilArrivalsPast);

  // Keys reach the program's buffer only while it looks at the keys or waits for them, so that
  // what a look brought is all that came before it (a record of the run holds it there).
  KeyBuffer& BufferForNewKeys() {
    return portBuffer_ != nullptr && inKeyCall_ > 0 ? *portBuffer_ : staging_;
  }
  struct KeyCall {
    explicit KeyCall(WindowMachine& m) : m_(m) { ++m_.inKeyCall_; }
    ~KeyCall() { --m_.inKeyCall_; }
    KeyCall(const KeyCall&) = delete;
    KeyCall& operator=(const KeyCall&) = delete;
    WindowMachine& m_;
  };
  // From now on keys go straight into the program's buffer, after those that came before.
  void UsePortBuffer(KeyBuffer& buffer);
  // Keys that came from the window go into the program's buffer, or behind the pointer events
  // held back if there are any.
  void KeysArrived(KeyBuffer& typed);
  // Counts keys that came from a controller as the window's keys are counted.
  void PadKeysArrived(int count);
  // A click or drag at window position (x, y), for the program if it takes the mouse: a click
  // on the screen, a drag anywhere.
  void PointerAt(PointerEvent::Kind kind, int x, int y);
  // Hands on the inputs held back, in order, as far as the program has read what came before.
  void ReleaseHeld();

  // window_wait.cpp: handles the window events that have arrived, and lets a quiet sound
  // device go.
  void PumpEvents();
  // The same, when something may have arrived: a look at the window's connection costs less
  // than asking SDL.
  void PumpEventsIfArrived();
  void HandleEvent(const SDL_Event& event);
  // The repeats of held directions that are due.
  void RepeatPadKeys();
  // Sleeps until `deadlineNs` of the steady clock, handling window events and showing the
  // frame when due meanwhile; with `untilArrivalsPast` it returns as soon as the count of
  // arrivals differs from it.
  void SleepHandlingEvents(std::int64_t deadlineNs, std::optional<std::uint64_t> untilArrivalsPast);
  // Sleeps up to `ns` or until the window's events arrive, and handles them.
  void WaitForEvents(std::int64_t ns);
  // Sets up pollSet_ for a look at the window's connection and, unless they rest, the
  // controllers' descriptors; after a poll of it, whether the window's connection had
  // something, and whether a controller had.
  void FillPollSet(std::int64_t nowNs);
  bool WindowReady() const { return pollSet_.front().revents != 0; }
  bool TakePadInput(std::int64_t nowNs);

  // A blocked program changes nothing, so a wait only wakes for events, a due frame and, this
  // often, to let a quiet sound device go.
  static constexpr std::int64_t kQuietAudioLookNs = 500'000'000;
  // Now and then the window's events are handled even when none seem to have come: SDL also
  // keeps the screen saver off and an input method's text flowing then.
  static constexpr std::int64_t kPumpAnywayNs = 100'000'000;

  MachineOptions options_;
  std::uint64_t arrivals_ = 0;  // key events taken from the window
  bool pumpDue_ = false;        // SDL may hold events read while it talked to the display
  std::int64_t lastPumpNs_ = 0;
  bool closeRequested_ = false;
  std::vector<pollfd> pollSet_;

  WindowScreen screen_;
  Controllers controllers_;
  Paced paced_;
  WindowSound sound_;

  SdlKeyTranslator translator_;
  TerminalKeys terminal_;
  KeyBuffer staging_;                // keys that came before the program first asked
  KeyBuffer* portBuffer_ = nullptr;  // the program's type-ahead buffer, once known
  int inKeyCall_ = 0;                // looks at the keys and waits for them under way
  PointerQueue* pointer_ = nullptr;  // the program's pointer events, once it asks for them
  // A pointer event waits here until the keys before it are read, and the keys after it wait
  // behind it: the program sees them in the order they came.
  machine::InputQueue held_;

  DiskFileService disk_;
  std::unique_ptr<PlacedFileService> placed_;  // with options_.dataPlaces
  machine::PartsOf<WindowMachine> parts_;
  WindowBoxes boxes_;
  BoxedText text_;
};

}  // namespace platform::sdl
