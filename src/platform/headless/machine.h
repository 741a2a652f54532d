#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/headless/script.h"
#include "platform/headless/sound_file.h"
#include "platform/keyboard.h"
#include "platform/machine/input_queue.h"
#include "platform/machine/parts.h"
#include "platform/pointer.h"
#include "platform/speaker.h"

namespace platform::headless {

// The headless machine: virtual time, the key script, screen shots and the speaker log.
//
// Virtual time is in milliseconds since the start. Every clock read and every "is a key
// waiting" test that finds none advances it by 1 ms, a delay by its milliseconds, and a key
// read that has to wait jumps to the next scripted key, or to the time of the sync it waits for.
class Machine {
 public:
  struct Options {
    std::uint64_t limitMs = 3'600'000;
    std::string shotsDir = ".";
    std::string program = "the program";  // named in the runner's reports
  };

  Machine(Script script, Options options, std::ostream& err);

  std::uint64_t Now() const { return now_; }
  // Moves time on, doing what the script says in between; past the limit the program ends
  // with status 124.
  void Advance(std::uint64_t ms);

  // The key source's parts. Pointer items reach a program once it has waited for input (the
  // others pass them by), and keys and pointer events come in the script's order: neither
  // reaches the program while it has not read what came before from the other.
  void PollKeys(KeyBuffer& buffer);
  void WaitKeys(KeyBuffer& buffer);
  void WaitInput(KeyBuffer& buffer, PointerQueue& pointer);

  // The window's title as the program last set it.
  void SetTitle(std::string_view title) { title_ = title; }
  const std::string& Title() const { return title_; }

  // The speaker's changes are logged at the time they come; a delay moves time on.
  void SpeakerTone(std::uint16_t hz) { LogSpeaker(hz); }
  void SpeakerOff() { LogSpeaker(0); }
  void SpeakerDelay(std::uint16_t ms) { Advance(ms); }
  // The speaker's log lines, "MS HZ" (0 Hz for off), and the same changes as numbers.
  std::vector<std::string> SpeakerLog() const;
  const std::vector<SpeakerChange>& SpeakerChanges() const { return speakerChanges_; }

  // The screen as a program would see it: the framebuffer in graphics mode, black otherwise.
  bool OpenScreen(const Framebuffer& frame);
  void CloseScreen();
  Framebuffer Screen() const;
  // The screen at the end of the run, or as it was when graphics was left.
  Framebuffer FinalScreen() const;

  // Shots that could not be written, for the runner's exit report.
  bool ShotFailed() const { return shotFailed_; }

 private:
  void RunDueItems();
  void LogSpeaker(std::uint16_t hz);
  void DeliverArrived(KeyBuffer& buffer, bool forInput);
  // Until `buffer` holds a key, or with `forInput` the pointer queue an event.
  void WaitFor(KeyBuffer& buffer, bool forInput);
  void WriteShot(const std::string& name);
  std::uint64_t ItemTime(const ScriptItem& item) const { return anchor_ + item.offset; }

  Script script_;
  Options options_;
  std::ostream& err_;
  std::size_t next_ = 0;      // the first item not yet done
  std::uint64_t anchor_ = 0;  // when the current stretch of the script began
  std::uint64_t now_ = 0;
  // Pressed, not yet in the type-ahead buffer; a key is told by its script line.
  machine::InputQueue arrived_{machine::InputQueue::kUnbounded};
  PointerQueue* pointer_ = nullptr;  // the program's, once it waited for input
  int droppedLine_ = 0;              // the last script line reported for a dropped key
  std::vector<SpeakerChange> speakerChanges_;
  const Framebuffer* frame_ = nullptr;  // while graphics is on
  Framebuffer leftScreen_;              // black until graphics is left
  bool shotFailed_ = false;
  std::string title_;
};

class HeadlessClock : public Clock {
 public:
  explicit HeadlessClock(Machine& machine, TimeOfDay start) : machine_(machine), start_(start) {}
  TimeOfDay GetTime() override;

 private:
  Machine& machine_;
  TimeOfDay start_;
  // The time last answered, worked out again only when its hundredth changes: the game reads
  // the clock every virtual millisecond.
  std::uint64_t lastHundredth_ = UINT64_MAX;
  TimeOfDay last_{};
};

// The services over the machine; the clock (above) keeps a reading of its own.
using HeadlessDisplay = machine::Adaptors::Screen<Machine>;
using HeadlessKeys = machine::Adaptors::Keys<Machine>;
using HeadlessSpeaker = machine::Adaptors::Sound<Machine>;
using HeadlessTitle = machine::Adaptors::Title<Machine>;

}  // namespace platform::headless
