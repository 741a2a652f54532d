#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace game {

class Screen;

// One byte per key: its character, one of the codes below for the cursor and editing keys, or
// the scan code of any other extended key.
using KeyCode = std::uint8_t;

inline constexpr KeyCode kBackspace = 8;
inline constexpr KeyCode kEnter = 13;
inline constexpr KeyCode kCursorUp = 14;
inline constexpr KeyCode kCursorDown = 15;
inline constexpr KeyCode kCursorLeft = 16;
inline constexpr KeyCode kCursorRight = 17;
inline constexpr KeyCode kHome = 18;
inline constexpr KeyCode kEnd = 19;
inline constexpr KeyCode kDelete = 20;
inline constexpr KeyCode kEsc = 27;

// The longest text ReadText takes.
inline constexpr std::size_t kMaxTextLength = 15;

// "A".."Z" become "a".."z"; every other code stays.
[[nodiscard]] KeyCode FoldKey(KeyCode code);
[[nodiscard]] std::string FoldText(std::string_view text);

// All of the game's keyboard input: keys as KeyCodes, letters folded to lower case unless
// KeepCase is set.
class Keyboard {
 public:
  explicit Keyboard(platform::KeyboardPort& port) : port_(port) {}

  // Waits for a key, reads it (both bytes of an extended key) and translates it.
  KeyCode ReadKeyCode();
  // Reads keys until one in `allowed` (folded like the keys unless KeepCase); drops the others.
  // An empty `allowed` could never return and is refused with std::invalid_argument.
  [[nodiscard]] KeyCode ReadKeyFrom(std::string_view allowed);
  // Waits until a key is waiting; the key stays.
  void WaitKey();
  [[nodiscard]] bool KeyWaiting();
  // Reads and drops every waiting key.
  void FlushKeys();
  // The one-line entry of up to 15 characters at the screen's cursor, with an underline cursor
  // at the insertion point; ends with Enter only. With `closed`, a close of the window ends it
  // as Enter would and sets *closed, so that the caller can keep the text before the program
  // ends; without, the close ends the program there.
  [[nodiscard]] std::string ReadText(Screen& screen, bool* closed = nullptr);

  bool KeepCase = false;

 private:
  platform::KeyboardPort& port_;
};

}  // namespace game
