#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/file_service.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/speaker_queue.h"
#include "platform/sdl/speaker_renderer.h"
#include "platform/sdl/speaker_timeline.h"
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
};

struct MachineOptions {
  std::string title = "tolvo";
  OnClose onClose = OnClose::kEndProgram;
  // The sound device is let go after this long with the speaker off (its thread wakes the
  // processor a hundred times a second), and opened again for the next tone.
  int releaseAudioAfterMs = 2000;
  MachineProbe* probe = nullptr;  // none unless watched
};

// The real machine: a window showing the framebuffer, keys from the window (or from the
// terminal in text mode), the speaker through the sound card, the computer's clock and disk.
//
// Everything runs on the program's thread except the audio callback. Whenever the program
// polls, waits or reads the clock the machine handles window events and shows the framebuffer
// when it has changed, at most once a display refresh; a poll that finds nothing sleeps about a
// millisecond, so a polling program uses almost no processor time.
class Machine {
 public:
  explicit Machine(MachineOptions options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Backend GetBackend();

  bool WindowOpen() const { return window_ != nullptr; }
  // Whether sound goes to a device (false: silence with the same timing).
  bool HasAudio() const { return audioDevice_ != 0; }

 private:
  class ScreenPart;
  class KeysPart;
  class SpeakerPart;
  class ClockPart;
  class TextPart;
  class WaitingTime;

  bool OpenWindow(const Framebuffer& frame);
  void CloseWindow();
  void Present();
  // Whether the window shows an older picture than the frame (or must be shown again).
  bool FrameStale() const;
  // Handles waiting window events (unless it did less than `everyNs` ago) and shows the frame
  // if it is due.
  void Service(std::int64_t everyNs = 0);
  // Shows the frame now if it changed (before blocking, and before a message box).
  void PresentNow();
  void HandleEvent(const SDL_Event& event);
  KeyBuffer& KeyTarget() { return portBuffer_ != nullptr ? *portBuffer_ : staging_; }
  // From now on keys go straight into the program's buffer, after those that came before.
  void UsePortBuffer(KeyBuffer& buffer);
  void PollKeys(KeyBuffer& buffer);
  void WaitKeys(KeyBuffer& buffer);
  void EnsureAudio(bool tone);
  void OpenAudio();
  void ReleaseQuietAudio();
  void WaitUntil(std::int64_t whenNs);
  // Returns at the next 1/60 s step after the last call, keeping the window alive meanwhile.
  void PaceFrame();

  MachineOptions options_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  const Framebuffer* frame_ = nullptr;
  std::uint64_t shownVersion_ = 0;
  bool mustPresent_ = false;
  bool minimised_ = false;
  std::int64_t lastPresentNs_ = 0;
  std::int64_t refreshNs_ = 16'666'667;
  bool videoStarted_ = false;
  bool closeRequested_ = false;
  std::int64_t lastPumpNs_ = 0;
  std::int64_t lastPollSleepNs_ = 0;  // when a poll last found nothing and slept
  std::int64_t lastPaceNs_ = 0;       // the animation frame last paced to

  SdlKeyTranslator translator_;
  TerminalKeys terminal_;
  KeyBuffer staging_;                // keys that came before the program first asked
  KeyBuffer* portBuffer_ = nullptr;  // the program's type-ahead buffer, once known

  bool audioTried_ = false;
  bool inSpeaker_ = false;  // the timeline is running one of its calls
  SDL_AudioDeviceID audioDevice_ = 0;
  std::unique_ptr<SpeakerQueue> queue_;
  std::unique_ptr<SpeakerRenderer> renderer16_;
  std::unique_ptr<WaitingTime> time_;
  std::unique_ptr<TimelineSpeaker> timeline_;

  SystemClock systemClock_;
  TimeOfDay lastReading_{};
  DiskFileService files_;

  std::unique_ptr<ScreenPart> screen_;
  std::unique_ptr<KeysPart> keys_;
  std::unique_ptr<SpeakerPart> speaker_;
  std::unique_ptr<ClockPart> clock_;
  std::unique_ptr<TextPart> text_;
};

// Runs `program` on the real machine with the first command-line argument; answers its exit
// status. For the programs' main functions.
int RunOnMachine(int argc, char** argv, const MachineOptions& options, int (*program)(Platform&));

}  // namespace platform::sdl
