/*
 * Takes events from SDL's queue, turns them into keys, pointer actions and window changes, and
 * puts the program to sleep between them. A sleep loops: it shows a due frame, works out the
 * nearest moment something needs attention, and waits for that or for input. The wait polls file
 * descriptors where it can and falls back on SDL's own wait. Both paths lead to the pump, which
 * drains the queue and then handles repeating pad keys and a requested close. The arrivals counter
 * links the two halves, since a change in it can end a sleep early.
 */
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/program_end.h"
#include "platform/sdl/window_machine.h"

// The window's machine: its events, and the sleeps between them.
namespace platform::sdl {

using machine::SteadyClockNs;

namespace {

void SleepNs(std::int64_t ns) {
  if (ns > 0) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  }
}

}  // namespace

void WindowMachine::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      screen_.WindowEvent(event.window.event);
      break;
    case SDL_KEYDOWN: {
      if (options_.probe != nullptr) {
        options_.probe->KeyEvent(SteadyClockNs());
      }
      // Counts each key-down, even one that types nothing, so a sleep waiting for arrivals ends on
      // it too.
      ++arrivals_;
      KeyBuffer typed;
      const bool toggle = translator_.KeyDown(event.key.keysym, typed);
      KeysArrived(typed);
      // Holding Alt+Enter switches once.
      if (toggle && event.key.repeat == 0) {
        screen_.ToggleFullScreen(pointer_ != nullptr);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      ++arrivals_;
      KeyBuffer typed;
      translator_.TextInput(event.text.text, typed);
      KeysArrived(typed);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        PointerAt(PointerEvent::Kind::kPress, event.button.x, event.button.y);
      }
      break;
    // Motion counts only as a drag, with the left button held; other movement is dropped.
    case SDL_MOUSEMOTION:
      if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
        PointerAt(PointerEvent::Kind::kDrag, event.motion.x, event.motion.y);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      PadKeysArrived(controllers_.Event(event, SteadyClockNs(), BufferForNewKeys()));
      break;
    default:
      break;
  }
}

void WindowMachine::RepeatPadKeys() {
  if (controllers_.Empty()) {
    return;
  }
  PadKeysArrived(controllers_.Repeat(SteadyClockNs(), BufferForNewKeys()));
}

// Does nothing with events until SDL's video has started, but still lets a quiet sound device go.
void WindowMachine::PumpEvents() {
  sound_.RestIfQuiet();
  if (!screen_.VideoStarted()) {
    return;
  }
  lastPumpNs_ = SteadyClockNs();
  // Cleared before the pump, so a request set while the events below are handled survives to the
  // next look.
  pumpDue_ = false;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    HandleEvent(event);
  }
  RepeatPadKeys();
  // The close is acted on only after the queue is drained, so keys queued with it are handled
  // first, and several quit events in one drain give a single Esc.
  if (closeRequested_) {
    closeRequested_ = false;
    if (options_.onClose == OnClose::kEndProgram) {
      HaltClosed();
    }
    ++arrivals_;
    KeyBuffer esc;
    esc.Push(KeyStroke::Char(27));
    KeysArrived(esc);
  }
  ReleaseHeld();
}

// Returns at the deadline, or sooner once arrivals_ differs from the value given. A due frame is
// shown before either test, so even a deadline already past gets its picture out.
void WindowMachine::SleepHandlingEvents(std::int64_t deadlineNs,
                                        std::optional<std::uint64_t> untilArrivalsPast) {
  while (true) {
    screen_.PresentIfDue();
    const std::int64_t now = SteadyClockNs();
    if (now >= deadlineNs || (untilArrivalsPast && arrivals_ != *untilArrivalsPast)) {
      return;
    }
    std::int64_t wake = deadlineNs;
    if (screen_.FrameStale()) {
      wake = std::min(wake, screen_.PresentDueNs());
    }
    if (!controllers_.Empty()) {
      wake = std::min(wake, controllers_.DueNs(now, lastPumpNs_));
    }
    // Even a long wait wakes now and then to let a quiet sound device go.
    wake = std::clamp(wake, now, now + kQuietAudioLookNs);
    // Without a window there are no window events to wait for, so this sleeps plainly and loops to
    // test the deadline again.
    if (screen_.Window() == nullptr) {
      SleepNs(wake - now);
      sound_.RestIfQuiet();
      continue;
    }
    WaitForEvents(wake - now);
  }
}

// The look that does not sleep: a poll with zero timeout spares a full pump when nothing has
// arrived. A failed poll, an unknown descriptor or too long since the last pump falls through to
// the pump.
void WindowMachine::PumpEventsIfArrived() {
  const std::int64_t now = SteadyClockNs();
  if (screen_.EventsFd() >= 0 && !pumpDue_ && now - lastPumpNs_ < kPumpAnywayNs &&
      !controllers_.LookDue(now, lastPumpNs_)) {
    FillPollSet(now);
    const int ready = poll(pollSet_.data(), pollSet_.size(), 0);
    const bool padInput = ready > 0 && TakePadInput(now);
    if (ready == 0 || (ready > 0 && !WindowReady() && !padInput)) {
      sound_.RestIfQuiet();
      RepeatPadKeys();
      return;
    }
  }
  PumpEvents();
}

void WindowMachine::WaitForEvents(std::int64_t ns) {
  if (!controllers_.Started() && options_.gamepads && screen_.LastPresentNs() != 0) {
    controllers_.Start();
  }
  // Events SDL has already read no longer make the descriptor readable, so they are drained before
  // waiting on it.
  if (pumpDue_) {
    PumpEvents();
  }
  // With a joystick there SDL's own wait would look every millisecond: the controllers'
  // descriptors and looks serve instead.
  const int eventsFd = screen_.EventsFd();
  if (eventsFd >= 0 || !controllers_.Empty() || controllers_.JoysticksAttached()) {
    if (eventsFd < 0) {
      ns = std::min(ns, Controllers::kLookNs);
    }
    FillPollSet(SteadyClockNs());
    // Split because the nanosecond part must stay below a second: 1,500,000,000 becomes 1 s and
    // 500,000,000 ns.
    const timespec timeout{static_cast<std::time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    const int ready = ppoll(pollSet_.data(), pollSet_.size(), &timeout, nullptr);
    const std::int64_t now = SteadyClockNs();
    if (options_.probe != nullptr) {
      options_.probe->Woke(now);
    }
    const bool padInput = ready > 0 && TakePadInput(now);
    // With no window descriptor the poll cannot tell of window events, so every wake pumps.
    if (ready < 0 || (ready > 0 && WindowReady()) || padInput || eventsFd < 0 ||
        now - lastPumpNs_ >= kPumpAnywayNs || controllers_.LookDue(now, lastPumpNs_)) {
      PumpEvents();
    } else {
      sound_.RestIfQuiet();
      RepeatPadKeys();
    }
    return;
  }
  // Whole milliseconds, rounded up: one wake, a little late rather than early.
  const auto ms =
      static_cast<int>(std::max<std::int64_t>((ns + machine::kNsPerMs - 1) / machine::kNsPerMs, 1));
  SDL_Event event;
  // This takes one event off the queue, so it is handled here, ahead of those the pump below
  // drains.
  if (SDL_WaitEventTimeout(&event, ms) != 0) {
    HandleEvent(event);
  }
  if (options_.probe != nullptr) {
    options_.probe->Woke(SteadyClockNs());
  }
  PumpEvents();
}

void WindowMachine::FillPollSet(std::int64_t nowNs) {
  // Entry 0 is always the window's, even at -1, which poll ignores; the controllers' entries
  // follow it.
  pollSet_.assign(1, pollfd{screen_.EventsFd(), POLLIN, 0});
  controllers_.AddFds(pollSet_, nowNs);
}

// Skips the window's entry and reads the results of the last poll, so the set must not be refilled
// in between.
bool WindowMachine::TakePadInput(std::int64_t nowNs) {
  return controllers_.TakeInput(std::span<const pollfd>(pollSet_).subspan(1), nowNs);
}

}  // namespace platform::sdl
