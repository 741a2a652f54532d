#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace platform::sdl {

// Turns the bytes a terminal sends into BIOS keys: ASCII as it is (Enter, either '\r' or '\n',
// as 13; DEL as Backspace), the usual escape sequences of xterm, VT220 and the Linux console
// as extended keys, UTF-8 as CP437. Unknown sequences are dropped whole.
//
// An ESC could be the Esc key or the start of a sequence: it stays pending until the next
// byte, or until the reader, having seen nothing more for a moment, calls FlushPending.
class TerminalKeyParser {
 public:
  // Keys the byte completes are appended to `out`.
  void Feed(std::uint8_t byte, std::vector<KeyStroke>& out);
  // Whether bytes of an unfinished key wait for more.
  bool Pending() const { return state_ != State::kGround; }
  // Ends the unfinished key: a lone ESC is Esc; anything else is dropped.
  void FlushPending(std::vector<KeyStroke>& out);

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8 };

  void Finish(std::uint8_t final, std::vector<KeyStroke>& out);

  State state_ = State::kGround;
  std::string params_;  // of the CSI or SS3 sequence being read
  bool overlong_ = false;
  std::string utf8_;  // the UTF-8 sequence being read
  std::size_t utf8Length_ = 0;
};

// Keys from a terminal, or from a pipe or file, on file descriptor `fd`. A terminal is in raw
// input (no line editing, no echo; Ctrl+C still a signal, output as usual) only while Poll or
// Wait runs, so lines print normally and a killed program leaves no broken terminal.
//
// Keys read but not yet taken wait here, not in the terminal: a full buffer loses none.
class TerminalKeys {
 public:
  // How long an ESC waits for the rest of a sequence, unless told otherwise.
  static constexpr std::chrono::milliseconds kEscapeDelay{100};

  explicit TerminalKeys(int fd, std::chrono::milliseconds escapeDelay = kEscapeDelay);
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  // Moves the keys that have arrived into `buffer`; never blocks.
  void Poll(KeyBuffer& buffer);
  // Returns true once `buffer` holds a key, waiting for one if need be; false at the end of
  // input, `buffer` still empty.
  bool Wait(KeyBuffer& buffer);

 private:
  using SteadyClock = std::chrono::steady_clock;

  // Waits up to `timeoutMs` (-1: for ever) for bytes and parses what came; true if any did.
  bool ReadSome(int timeoutMs);
  void End();
  void FlushIfStale();
  void Deliver(KeyBuffer& buffer);

  int fd_;
  bool terminal_;
  std::chrono::milliseconds escapeDelay_;
  bool ended_ = false;
  TerminalKeyParser parser_;
  std::vector<KeyStroke> ready_;
  SteadyClock::time_point lastByte_{};
};

}  // namespace platform::sdl
