#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine/screen_place.h"
#include "platform/platform.h"

namespace platform::sdl {

class WindowMachine;

// The window's icon: size x size pixels, row by row, each as red, green, blue and alpha bytes.
struct WindowIcon {
  int size = 0;
  const std::uint8_t* rgba = nullptr;
};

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
  // How the picture fills the window and the full screen (`--scale`).
  machine::Scaling scaling = machine::Scaling::kFill;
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
  WindowIcon icon;  // none unless given
};

// The real machine: a window showing the framebuffer, keys from the window and its game
// controllers (or from the terminal in text mode), the speaker through the sound card, the
// computer's clock and disk (see window_machine.h for how). SDL's headers stay behind it.
class Machine {
 public:
  explicit Machine(MachineOptions options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Backend GetBackend();
  // Shows the lines written since the last message box, if they go in one.
  void FlushText();

  bool WindowOpen() const;
  // Whether sound goes to a device (false: silence with the same timing).
  bool HasAudio() const;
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
  std::unique_ptr<WindowMachine> window_;
};

// Runs `program` on the real machine with the first command-line argument; answers its exit
// status. For the programs' main functions.
int RunOnMachine(int argc, char** argv, const MachineOptions& options, int (*program)(Platform&));

// Runs `program` (named `name`) on the real machine as RunOnMachine does, writing to the file
// `recordPath` all it takes from the machine (see platform/replay/replay_file.h), as it goes.
// Answers its exit status, or 74 in place of 0 when a write of the record failed (said at
// once); 64 for an empty name or a file there that is no regular file, 74 when it does not open
// for writing.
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
