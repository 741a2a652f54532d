#pragma once

#include <SDL.h>
#include <poll.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/data_places.h"
#include "platform/file_service.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/machine/clocks.h"
#include "platform/machine/gamepad.h"
#include "platform/machine/input_queue.h"
#include "platform/machine/paced_parts.h"
#include "platform/machine/parts.h"
#include "platform/machine/speaker_output.h"
#include "platform/message_boxes.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/sdl/frame_presenter.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/terminal_keys.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"

namespace platform::sdl {

// What closing the window means to the program.
enum class OnClose {
  kEndProgram,  // ends it with status 0, as its own "exit" would
  kEscape,      // arrives as Esc, so a program can still ask about unsaved work
};

// What a benchmark may watch in the machine. Called on the program's thread; times are of
// std::chrono::steady_clock, in nanoseconds.
class MachineProbe {
 public:
  virtual ~MachineProbe() = default;
  // A key event was taken from the window.
  virtual void KeyEvent(std::int64_t /*ns*/) {}
  // Presenting a frame began, and ended.
  virtual void PresentStart(std::int64_t /*ns*/) {}
  virtual void PresentEnd(std::int64_t /*ns*/) {}
  // A wait for the window's (or the controllers') input ended.
  virtual void Woke(std::int64_t /*ns*/) {}
};

struct MachineOptions {
  std::string title = "tolvo";
  OnClose onClose = OnClose::kEndProgram;
  // The sound device is let go after this long with the speaker off (its thread wakes the
  // processor a hundred times a second), and opened again for the next tone.
  int releaseAudioAfterMs = 2000;
  // Whether game controllers give keys too, from when the window has first been shown.
  bool gamepads = false;
  MachineProbe* probe = nullptr;  // none unless watched
  // Started with no terminal, the program's lines and questions show in message boxes.
  bool boxesWithoutTerminal = false;
  // The program's plain file names are opened in the game's data places (platform/data_places.h),
  // decided when the machine is made.
  bool dataPlaces = false;
};

// The real machine: a window showing the framebuffer, keys from the window and its game
// controllers (or from the terminal in text mode), the speaker through the sound card, the
// computer's clock and disk.
//
// Everything runs on the program's thread except the audio callback. Whenever the program
// polls, waits or reads the clock the machine handles window events and shows the framebuffer
// if it has changed, at most once a display refresh. It sleeps where the pacer lets it (see
// machine::Pacer): in the program's waits, and at a reading the program has said nothing is due
// before. A game controller's input and a held direction's repeats are keys too (a controller
// SDL names no device for is looked at every 8 ms).
class Machine {
 public:
  explicit Machine(MachineOptions options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Backend GetBackend();
  // Shows the lines written since the last message box, if they go in one.
  void FlushText() { text_->Flush(); }

  bool WindowOpen() const { return window_ != nullptr; }
  // Whether sound goes to a device (false: silence with the same timing).
  bool HasAudio() const { return audioDevice_ != 0; }
  // For the sound's tests: the frames the open device has been asked for; the speaker's calls
  // that came too late to keep a tune on its frames (see TimelineSpeaker::LateCalls: a busy
  // machine held the program up), and its changes that reached a device after it had played
  // their frame. Counted over every timeline and device.
  std::int64_t AudioFrames() const;
  std::int64_t LateSpeakerCalls() const;
  std::int64_t LateSpeakerChanges() const;
  // How the window is drawn, for reports; empty without a window.
  std::string PresenterName() const;

  // For a replay, which answers the program's clock and keys itself: sleeps until `deadlineNs`
  // of the steady clock (not at all when that has passed), showing the frame and handling the
  // window's events meanwhile. The keys typed are not the program's and are thrown away; the
  // answer is whether an Esc (or a close of the window, which comes as one) was among them.
  bool ReplayIdle(std::int64_t deadlineNs);

 private:
  friend class machine::PartsOf<Machine>;
  class BoxesPart;
  using Paced = machine::PacedParts<Machine, machine::SteadyClockNs, machine::WallClockNs>;
  friend Paced;

  // An open game controller. Its input does not come on the window's connection: the wait
  // watches a descriptor of its own on the controller's device, or without one (a virtual
  // controller) looks every little while.
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    int fd = -1;
  };

  bool OpenScreen(Framebuffer& frame);
  void CloseScreen();
  void PaceFrame() { paced_->pacer().PaceFrame(); }
  // For the pacer (machine::PacerDevice).
  std::uint64_t Arrivals() const { return arrivals_; }
  std::uint64_t Drawn() const { return frame_ != nullptr ? frame_->version : 0; }
  // Keys typed at the terminal are only seen by looking.
  bool InputWakes() const { return window_ != nullptr; }
  void Present();
  // Whether the window shows an older picture than the frame (or must be shown again).
  bool FrameStale() const;
  // Shows a stale frame if a display refresh has passed since the last, before the program
  // sleeps.
  void PresentIfDue();
  // When a stale frame may next be shown.
  std::int64_t PresentDueNs() const;
  // At a look that does not sleep: shows the frame only once it has been stale for a refresh,
  // so a program busy drawing is shown at the display's pace and one that is about to sleep
  // first completes its picture.
  void PresentIfLong();
  // Shows the frame now if it changed (before blocking, and before a message box).
  void PresentNow();
  // Handles the window events that have arrived, and lets a quiet sound device go.
  void PumpEvents();
  // The same, when something may have arrived: a look at the window's connection costs less
  // than asking SDL.
  void PumpEventsIfArrived();
  // Sleeps up to `ns` or until the window's events arrive, and handles them.
  void WaitForEvents(std::int64_t ns);
  void HandleEvent(const SDL_Event& event);
  // Starts SDL's game controllers, once the window has shown its first picture: the start of
  // the program does not wait for them. Controllers there already arrive as events.
  void StartPads();
  void OpenPad(int deviceIndex);
  void ClosePad(SDL_JoystickID id);
  void ClosePads();
  Pad* FindPad(SDL_JoystickID id);
  // When a wait must end for the controllers at the latest: a held direction's repeat, the
  // next look at a controller without a descriptor, or the end of a pause in watching theirs.
  std::int64_t PadDueNs(std::int64_t nowNs) const;
  // Whether a controller without a descriptor is due a look.
  bool PadLookDue(std::int64_t nowNs) const;
  // Sets up pollSet_ for a look at the window's connection and, unless they rest, the
  // controllers' descriptors.
  void FillPollSet(std::int64_t nowNs);
  // After a poll of that set: whether the window's connection had something, and whether a
  // controller had (whose descriptors are then read away and rest for a little while).
  bool WindowReady() const;
  bool TakePadInput(std::int64_t nowNs);
  // Counts keys that came from a controller as the window's keys are counted.
  void PadKeysArrived(int count);
  // Reads away what came on the controllers' descriptors (SDL reads its own). A descriptor that
  // fails (its device is gone) is closed: the controller is looked at instead until SDL says so.
  void DrainPadFds();
  // The repeats of held directions that are due.
  void RepeatPadKeys();
  // Sleeps until `deadlineNs` of the steady clock, handling window events and showing the
  // frame when due meanwhile; with `untilArrivalsPast` it returns as soon as the count of
  // arrivals differs from it.
  void SleepHandlingEvents(std::int64_t deadlineNs, std::optional<std::uint64_t> untilArrivalsPast);
  // Keys reach the program's buffer only while it looks at the keys or waits for them, so that
  // what a look brought is all that came before it (a record of the run holds it there).
  KeyBuffer& BufferForNewKeys() {
    return portBuffer_ != nullptr && inKeyCall_ > 0 ? *portBuffer_ : staging_;
  }
  struct KeyCall {
    explicit KeyCall(Machine& m) : m_(m) { ++m_.inKeyCall_; }
    ~KeyCall() { --m_.inKeyCall_; }
    KeyCall(const KeyCall&) = delete;
    KeyCall& operator=(const KeyCall&) = delete;
    Machine& m_;
  };
  // Keys that came from the window go into the program's buffer, or behind the pointer events
  // held back if there are any.
  void KeysArrived(KeyBuffer& typed);
  // Hands on the inputs held back, in order, as far as the program has read what came before.
  void ReleaseHeld();
  // From now on keys go straight into the program's buffer, after those that came before.
  void UsePortBuffer(KeyBuffer& buffer);
  void PollKeys(KeyBuffer& buffer);
  void WaitKeys(KeyBuffer& buffer);
  // Until a key or a pointer event is waiting; from the first call on, the mouse's clicks and
  // drags on the screen go into `pointer`.
  void WaitInput(KeyBuffer& buffer, PointerQueue& pointer);
  // A click or drag at window position (x, y), for the program if it takes the mouse.
  void PointerAt(PointerEvent::Kind kind, int x, int y);
  void SetTitle(std::string_view title);
  TimeOfDay ReadClock(const TimeOfDay* last, std::uint32_t hundredths);
  // For one of the speaker's calls: the timeline (and for a tone the device) is there for it,
  // and stays while it runs.
  machine::SpeakerOutput::Call SpeakerCall(bool tone);
  void SpeakerTone(std::uint16_t hz);
  void SpeakerOff();
  void SpeakerDelay(std::uint16_t ms);
  void EnsureAudio(bool tone);
  void OpenAudio();
  void ReleaseQuietAudio();
  // SleepHandlingEvents after handling the window's events that have come.
  void WaitUntil(std::int64_t whenNs, std::optional<std::uint64_t> untilArrivalsPast);

  MachineOptions options_;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<FramePresenter> presenter_;
  Framebuffer* frame_ = nullptr;
  std::uint64_t shownVersion_ = 0;
  bool mustPresent_ = false;
  bool minimised_ = false;
  std::int64_t lastPresentNs_ = 0;
  std::int64_t presentBeforeNs_ = 0;  // the present before the last
  std::uint64_t arrivalsShown_ = 0;   // the keys that had arrived at the last present
  std::int64_t staleSinceNs_ = 0;     // when a look first found the frame changed; 0: not yet
  std::int64_t refreshNs_ = 16'666'667;
  bool videoStarted_ = false;
  bool closeRequested_ = false;
  int eventsFd_ = -1;          // where the window's events arrive, when known
  bool firstOnBlack_ = false;  // nothing shown yet on a window the display keeps black
  bool pumpDue_ = false;       // SDL may hold events read while it talked to the display
  std::int64_t lastPumpNs_ = 0;

  bool padsStarted_ = false;
  std::vector<Pad> pads_;
  machine::GamepadSet padKeys_;         // the open controllers' keys, by their ids
  std::int64_t padFdsRestUntilNs_ = 0;  // the controllers' descriptors are not watched before
  std::vector<pollfd> pollSet_;

  std::uint64_t arrivals_ = 0;  // key events taken from the window
  std::unique_ptr<Paced> paced_;

  SdlKeyTranslator translator_;
  TerminalKeys terminal_;
  KeyBuffer staging_;  // keys that came before the program first asked
  KeyBuffer* portBuffer_ = nullptr;
  int inKeyCall_ = 0;  // looks at the keys and waits for them under way  // the program's
                       // type-ahead buffer, once known
  PointerQueue* pointer_ = nullptr;  // the program's pointer events, once it asks for them
  // A pointer event waits here until the keys before it are read, and the keys after it wait
  // behind it: the program sees them in the order they came.
  machine::InputQueue held_;
  std::string title_;  // the window's; the program's name until it sets one

  bool audioTried_ = false;
  SDL_AudioDeviceID audioDevice_ = 0;
  std::unique_ptr<machine::SpeakerOutput> sound_;

  DiskFileService disk_;
  std::unique_ptr<PlacedFileService> placed_;  // with options_.dataPlaces

  std::unique_ptr<machine::PartsOf<Machine>> parts_;
  std::unique_ptr<BoxesPart> boxes_;
  std::unique_ptr<BoxedText> text_;
};

// Runs `program` on the real machine with the first command-line argument; answers its exit
// status. For the programs' main functions.
int RunOnMachine(int argc, char** argv, const MachineOptions& options, int (*program)(Platform&));

// Runs `program` (named `name`) on the real machine as RunOnMachine does, writing to the file
// `recordPath` all it takes from the machine (see platform/recording.h), as it goes. Answers its
// exit status; 64 when the record cannot be written there.
int RecordOnMachine(const char* recordPath, const char* name, const MachineOptions& options,
                    int (*program)(Platform&));

// Plays the record at `recordPath` back in the window at its recorded pace: the program's
// clock and keys answer from the record, the screen and the speaker are the machine's. A key
// typed meanwhile never reaches the program; Esc or closing the window ends the replay (status
// 0). Answers the program's exit status when the record fits it to its end, kReplayMismatch at
// a request the record does not hold, 64 when the file is not a record of `name`.
int ReplayOnMachine(const char* recordPath, const char* name, MachineOptions options,
                    int (*program)(Platform&));

}  // namespace platform::sdl
