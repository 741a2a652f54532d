#include "platform/sdl/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/machine/cp437.h"
#include "platform/machine/key_translation.h"
#include "platform/scan_codes.h"

namespace platform::sdl {

namespace {

constexpr std::uint8_t kEsc = 27;

KeyStroke Extended(int scan) {
  return KeyStroke::Extended(static_cast<std::uint8_t>(scan));
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4 (Meta 8 is ignored).
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

Modifiers ModifiersOf(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// The BIOS key of the key at `position`, with `m` held.
KeyStroke KeyAt(machine::KeyPosition position, const Modifiers& m) {
  return machine::TranslateKey(
             {.position = position, .modifiers = {.shift = m.shift, .ctrl = m.ctrl, .alt = m.alt}})
      .stroke;
}

KeyStroke FunctionKey(int n, const Modifiers& m) {  // n = 1..12
  return KeyAt(machine::FunctionKeyPosition(n), m);
}

// The numbers of a parameter string such as "1;5"; false for anything but digits and ';'
// (private sequences such as mouse reports).
bool SplitNumbers(std::string_view params, int& first, int& second) {
  int* target = &first;
  first = second = 0;
  int count = 0;
  for (char c : params) {
    if (c == ';') {
      if (++count > 1) {
        return false;
      }
      target = &second;
    } else if (c >= '0' && c <= '9') {
      if (*target < 10000) {
        *target = *target * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  return true;
}

// The key of "ESC [ n ~".
bool TildeKey(int n, const Modifiers& m, KeyStroke& key) {
  switch (n) {
    case 1:
    case 7:
      key = KeyAt(machine::KeyPosition::kHome, m);
      return true;
    case 4:
    case 8:
      key = KeyAt(machine::KeyPosition::kEnd, m);
      return true;
    case 2:
      key = KeyAt(machine::KeyPosition::kInsert, m);
      return true;
    case 3:
      key = KeyAt(machine::KeyPosition::kDelete, m);
      return true;
    case 5:
      key = KeyAt(machine::KeyPosition::kPageUp, m);
      return true;
    case 6:
      key = KeyAt(machine::KeyPosition::kPageDown, m);
      return true;
    default:
      break;
  }
  if (n >= 11 && n <= 15) {
    key = FunctionKey(n - 10, m);
  } else if (n >= 17 && n <= 21) {
    key = FunctionKey(n - 11, m);
  } else if (n == 23 || n == 24) {
    key = FunctionKey(n - 12, m);
  } else {
    return false;
  }
  return true;
}

// Finals that mean the same after "ESC [" and "ESC O".
bool CommonFinal(std::uint8_t final, const Modifiers& m, KeyStroke& key) {
  switch (final) {
    case 'A':
      key = KeyAt(machine::KeyPosition::kUp, m);
      return true;
    case 'B':
      key = KeyAt(machine::KeyPosition::kDown, m);
      return true;
    case 'C':
      key = KeyAt(machine::KeyPosition::kRight, m);
      return true;
    case 'D':
      key = KeyAt(machine::KeyPosition::kLeft, m);
      return true;
    case 'H':
      key = KeyAt(machine::KeyPosition::kHome, m);
      return true;
    case 'F':
      key = KeyAt(machine::KeyPosition::kEnd, m);
      return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = FunctionKey(final - 'P' + 1, m);
      return true;
    default:
      return false;
  }
}

// The keypad in application mode ("ESC O p" is its 0), which some terminals start in.
bool KeypadFinal(std::uint8_t final, KeyStroke& key) {
  if (final >= 'p' && final <= 'y') {
    key = KeyStroke::Char(static_cast<std::uint8_t>('0' + final - 'p'));
    return true;
  }
  constexpr std::string_view kFinals = "MjklmnoX";
  constexpr std::string_view kCharacters = "\r*+,-./=";
  std::size_t at = kFinals.find(static_cast<char>(final));
  if (at == std::string_view::npos) {
    return false;
  }
  key = KeyStroke::Char(static_cast<std::uint8_t>(kCharacters[at]));
  return true;
}

}  // namespace

void TerminalKeyParser::Feed(std::uint8_t byte, std::vector<KeyStroke>& out) {
  switch (state_) {
    case State::kGround:
      break;
    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::kCsi : State::kSs3;
        params_.clear();
        overlong_ = false;
        return;
      }
      // Esc, then a key of its own (another ESC starts afresh).
      out.push_back(KeyStroke::Char(kEsc));
      state_ = State::kGround;
      break;
    case State::kCsi:
    case State::kSs3:
      if (byte >= 0x20 && byte <= 0x3F) {  // parameter and intermediate bytes
        if (params_.size() < 16) {
          params_.push_back(static_cast<char>(byte));
        } else {
          overlong_ = true;
        }
        return;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        if (state_ == State::kCsi && byte == '[' && params_.empty()) {
          state_ = State::kLinuxFunction;  // the Linux console's F1..F5: ESC [ [ A..E
          return;
        }
        Finish(byte, out);
        state_ = State::kGround;
        return;
      }
      // A control byte or non-ASCII inside a sequence: the sequence is broken; the byte is not.
      state_ = State::kGround;
      break;
    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        out.push_back(FunctionKey(1 + byte - 'A', {}));
        return;
      }
      if (byte >= 0x20 && byte <= 0x7E) {
        return;
      }
      break;
    case State::kUtf8:
      if ((byte & 0xC0) == 0x80) {
        utf8_.push_back(static_cast<char>(byte));
        if (utf8_.size() == utf8Length_) {
          for (std::uint8_t code : machine::Utf8ToCp437(utf8_)) {
            out.push_back(KeyStroke::Char(code));
          }
          state_ = State::kGround;
        }
        return;
      }
      state_ = State::kGround;  // truncated: dropped
      break;
  }

  // Ground state: the byte begins a key.
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == '\r' || byte == '\n') {
    out.push_back(KeyStroke::Char(13));
  } else if (byte == 127) {
    out.push_back(KeyStroke::Char(8));
  } else if (byte == 0) {
    out.push_back(Extended(scan::kCtrlAt));  // Ctrl+Space or Ctrl+@; the PC's Ctrl+@
  } else if (byte < 0x80) {
    out.push_back(KeyStroke::Char(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    utf8_.assign(1, static_cast<char>(byte));
    utf8Length_ = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  }
  // Other bytes above 127 cannot begin UTF-8: dropped.
}

void TerminalKeyParser::Finish(std::uint8_t final, std::vector<KeyStroke>& out) {
  int first = 0;
  int second = 0;
  if (overlong_ || !SplitNumbers(params_, first, second)) {
    return;
  }
  Modifiers m = ModifiersOf(second);
  KeyStroke key;
  bool known = false;
  if (state_ == State::kSs3) {
    // "ESC O 5 D" (old xterm) carries the modifier alone.
    m = ModifiersOf(second != 0 ? second : first);
    known = CommonFinal(final, m, key) || KeypadFinal(final, key);
  } else if (final == '~') {
    known = TildeKey(first, m, key);
  } else if (final == 'Z') {
    key = KeyAt(machine::KeyPosition::kTab, {.shift = true});
    known = params_.empty();
  } else {
    known = CommonFinal(final, m, key);
  }
  if (known) {
    out.push_back(key);
  }
}

void TerminalKeyParser::FlushPending(std::vector<KeyStroke>& out) {
  if (state_ == State::kEscape) {
    out.push_back(KeyStroke::Char(kEsc));
  }
  state_ = State::kGround;
}

namespace {

// Raw input on a terminal for as long as it lives.
class RawInput {
 public:
  RawInput(int fd, bool terminal) : fd_(fd) {
    if (!terminal || tcgetattr(fd, &saved_) != 0) {
      return;
    }
    termios raw = saved_;
    // ISIG stays, so Ctrl+C and Ctrl+Z still work; output processing stays, so lines print.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd, TCSANOW, &raw) == 0;
  }
  ~RawInput() {
    if (active_) {
      tcsetattr(fd_, TCSANOW, &saved_);
    }
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

TerminalKeys::TerminalKeys(int fd, std::chrono::milliseconds escapeDelay)
    : fd_(fd), terminal_(isatty(fd) == 1), escapeDelay_(escapeDelay) {}

void TerminalKeys::Poll(KeyBuffer& buffer) {
  Deliver(buffer);
  if (buffer.Full() || ended_) {
    return;
  }
  RawInput raw(fd_, terminal_);
  while (ready_.empty() && !ended_ && ReadSome(0)) {
  }
  FlushIfStale();
  Deliver(buffer);
}

bool TerminalKeys::Wait(KeyBuffer& buffer) {
  Deliver(buffer);
  if (!buffer.Empty()) {
    return true;
  }
  if (ended_) {
    return false;
  }
  RawInput raw(fd_, terminal_);
  while (true) {
    FlushIfStale();
    Deliver(buffer);
    if (!buffer.Empty()) {
      return true;
    }
    if (ended_) {
      return false;
    }
    int timeoutMs = -1;
    if (parser_.Pending()) {
      auto left = lastByte_ + escapeDelay_ - SteadyClock::now();
      // Never negative: poll would take that as "wait for ever".
      timeoutMs =
          std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
    ReadSome(timeoutMs);
  }
}

bool TerminalKeys::ReadSome(int timeoutMs) {
  pollfd waiting{fd_, POLLIN, 0};
  int n = poll(&waiting, 1, timeoutMs);
  if (n == 0 || (n < 0 && errno == EINTR)) {
    return false;
  }
  if (n < 0 || (waiting.revents & POLLNVAL) != 0) {
    End();
    return false;
  }
  std::uint8_t bytes[64];
  ssize_t got = read(fd_, bytes, sizeof bytes);
  if (got > 0) {
    lastByte_ = SteadyClock::now();
    for (ssize_t i = 0; i < got; ++i) {
      parser_.Feed(bytes[i], ready_);
    }
    return true;
  }
  // A terminal in raw input reads nothing when nothing is there; only a hang-up ends it.
  bool end =
      got == 0 ? !terminal_ || (waiting.revents & POLLHUP) != 0 : errno != EINTR && errno != EAGAIN;
  if (end) {
    End();
  }
  return false;
}

void TerminalKeys::End() {
  ended_ = true;
  parser_.FlushPending(ready_);
}

void TerminalKeys::FlushIfStale() {
  if (parser_.Pending() && SteadyClock::now() - lastByte_ >= escapeDelay_) {
    parser_.FlushPending(ready_);
  }
}

void TerminalKeys::Deliver(KeyBuffer& buffer) {
  std::size_t taken = 0;
  while (taken < ready_.size() && buffer.Push(ready_[taken])) {
    ++taken;
  }
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(taken));
}

}  // namespace platform::sdl
