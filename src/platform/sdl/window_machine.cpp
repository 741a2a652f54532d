#include "platform/sdl/window_machine.h"

#include <unistd.h>

#include <iostream>
#include <utility>

#include "platform/program_end.h"

namespace platform::sdl {

using machine::SteadyClockNs;

WindowMachine::WindowMachine(MachineOptions options)
    : options_(std::move(options)),
      screen_(options_.title, options_.scaling, options_.probe, arrivals_, pumpDue_),
      controllers_(pumpDue_),
      paced_(*this),
      sound_(paced_.time(), std::int64_t{options_.releaseAudioAfterMs} * machine::kNsPerMs),
      terminal_(STDIN_FILENO),
      parts_(*this),
      boxes_(screen_, options_.title, pumpDue_),
      text_(std::cout, std::cerr, boxes_,
            options_.boxesWithoutTerminal && StartedWithoutTerminal(STDIN_FILENO, STDERR_FILENO),
            isatty(STDERR_FILENO) == 0) {
  screen_.SetIcon(options_.icon);
  if (options_.dataPlaces) {
    placed_ = std::make_unique<PlacedFileService>(disk_, FindDataPlaces(PlaceSources::OfProcess()));
  }
  // Ctrl+C in the terminal ends the program as it does any other.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Init(0);
}

WindowMachine::~WindowMachine() {
  sound_.CloseDevice();
  CloseScreen();
  SDL_Quit();
}

Backend WindowMachine::GetBackend() {
  FileService& files = placed_ ? static_cast<FileService&>(*placed_) : disk_;
  return parts_.MakeBackend(files, text_);
}

bool WindowMachine::OpenScreen(Framebuffer& frame) {
  text_.Flush();
  return screen_.Open(frame);
}

void WindowMachine::CloseScreen() {
  if (screen_.Window() == nullptr) {
    return;
  }
  SDL_StopTextInput();
  controllers_.CloseAll();
  screen_.Close();
}

TimeOfDay WindowMachine::ReadClock(const TimeOfDay* last, std::uint32_t hundredths) {
  // Events only matter to the reading when it waits, and the wait sees them come.
  if (SteadyClockNs() - lastPumpNs_ >= kPumpAnywayNs) {
    PumpEventsIfArrived();
  }
  screen_.PresentIfLong();
  return paced_.Read(last, hundredths);
}

void WindowMachine::UsePortBuffer(KeyBuffer& buffer) {
  portBuffer_ = &buffer;
  while (!staging_.Empty()) {
    buffer.Push(staging_.Pop());
  }
}

void WindowMachine::PollKeys(KeyBuffer& buffer) {
  const KeyCall call(*this);
  text_.Flush();
  UsePortBuffer(buffer);
  PumpEventsIfArrived();
  if (screen_.Window() == nullptr) {
    terminal_.Poll(buffer);
  }
  if (!buffer.Empty()) {
    paced_.pacer().NoteProgramAct();
    return;
  }
  screen_.PresentIfLong();
}

void WindowMachine::WaitKeys(KeyBuffer& buffer) {
  const KeyCall call(*this);
  text_.Flush();
  UsePortBuffer(buffer);
  if (screen_.Window() == nullptr) {
    paced_.pacer().NoteProgramAct();
    PumpEvents();
    // End of input answers nothing more; the only question asked in text mode, the editors'
    // offer to make a missing file, counts as declined.
    if (buffer.Empty() && !terminal_.Wait(buffer)) {
      Halt(2);
    }
    return;
  }
  paced_.pacer().WaitForInput([&] {
    PumpEvents();
    return !buffer.Empty();
  });
}

void WindowMachine::WaitInput(KeyBuffer& buffer, PointerQueue& pointer) {
  pointer_ = &pointer;
  if (screen_.Window() == nullptr) {
    WaitKeys(buffer);  // no mouse in text mode
    return;
  }
  const KeyCall call(*this);
  UsePortBuffer(buffer);
  paced_.pacer().WaitForInput([&] {
    PumpEvents();
    return !buffer.Empty() || !pointer.Empty();
  });
}

void WindowMachine::PointerAt(PointerEvent::Kind kind, int x, int y) {
  if (pointer_ == nullptr) {
    return;
  }
  // A drag that leaves the screen, or the window, goes on: the program follows its way out
  // (SDL keeps the mouse while its button is held, so its positions there still come).
  const std::optional<SDL_Point> at =
      kind == PointerEvent::Kind::kDrag ? screen_.DragPoint(x, y) : screen_.ScreenPoint(x, y);
  if (!at) {
    return;
  }
  // An arrival like a key's: it ends the wait it comes in.
  ++arrivals_;
  held_.Pointer({kind, at->x, at->y});
  ReleaseHeld();
}

void WindowMachine::KeysArrived(KeyBuffer& typed) {
  while (!typed.Empty()) {
    const KeyStroke key = typed.Pop();
    if (held_.Empty()) {
      BufferForNewKeys().Push(key);
    } else {
      held_.Key(key);
    }
  }
}

void WindowMachine::ReleaseHeld() {
  // The program takes its pointer events before its keys.
  held_.Deliver(BufferForNewKeys(), pointer_, false);
}

void WindowMachine::PadKeysArrived(int count) {
  if (count == 0) {
    return;
  }
  if (options_.probe != nullptr) {
    options_.probe->KeyEvent(SteadyClockNs());
  }
  arrivals_ += static_cast<std::uint64_t>(count);
}

machine::SpeakerOutput::Call WindowMachine::SpeakerCall(bool tone) {
  paced_.pacer().NoteProgramAct();
  return sound_.Call(tone);
}

void WindowMachine::WaitUntil(std::int64_t whenNs, std::optional<std::uint64_t> untilArrivalsPast) {
  PumpEventsIfArrived();
  SleepHandlingEvents(whenNs, untilArrivalsPast);
}

bool WindowMachine::ReplayIdle(std::int64_t deadlineNs) {
  PumpEventsIfArrived();
  while (true) {
    bool esc = false;
    while (!staging_.Empty()) {
      esc = esc || staging_.Pop().character == 27;
    }
    if (esc) {
      return true;
    }
    if (SteadyClockNs() >= deadlineNs) {
      screen_.PresentIfLong();
      return false;
    }
    SleepHandlingEvents(deadlineNs, arrivals_);
  }
}

}  // namespace platform::sdl
