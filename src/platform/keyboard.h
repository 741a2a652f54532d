#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pointer.h"

namespace platform {

// One key as the PC's BIOS keeps it: its character, or 0 and the scan code of an extended key.
struct KeyStroke {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;

  [[nodiscard]] static constexpr KeyStroke Char(std::uint8_t c) { return {c, 0}; }
  [[nodiscard]] static constexpr KeyStroke Extended(std::uint8_t scan) { return {0, scan}; }
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// "A".."Z" become "a".."z"; every other code stays. The programs fold the keys they read.
[[nodiscard]] constexpr std::uint8_t FoldLetter(std::uint8_t code) {
  return code >= 'A' && code <= 'Z' ? static_cast<std::uint8_t>(code + 32) : code;
}

// The BIOS type-ahead buffer: 15 keys; a key pressed while it is full is dropped.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  bool Push(KeyStroke key);  // false when the key was dropped
  [[nodiscard]] bool Empty() const { return count_ == 0; }
  [[nodiscard]] bool Full() const { return count_ == kCapacity; }
  [[nodiscard]] std::size_t Size() const { return count_; }
  KeyStroke Pop();  // the oldest key; only when not empty
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<KeyStroke, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

// Where keys come from: a backend fills the buffer.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Moves keys that have arrived into `buffer`; never blocks.
  virtual void Poll(KeyBuffer& buffer) = 0;
  // Returns once `buffer` holds a key, waiting for one if it is empty.
  virtual void Wait(KeyBuffer& buffer) = 0;
  // Returns once `buffer` holds a key or `pointer` an event, waiting if both are empty. From
  // the first call on, a source with a mouse puts its events into `pointer`; one without
  // waits for a key.
  virtual void WaitForInput(KeyBuffer& buffer, PointerQueue& /*pointer*/) { Wait(buffer); }
  // A hint: from now on, until told otherwise, the program reads typed text (a name, an answer).
  // A machine whose keyboard must be brought up (a phone's) brings it up; it changes no key.
  virtual void TextWanted(bool /*wanted*/) {}
};

// The keyboard as programs see it, in text and graphics mode alike: "is a key waiting" and
// "read one character", where 0 announces an extended key whose scan code is read next.
// Beside the keys it keeps the mouse's events, for the programs that ask for them.
class KeyboardPort {
 public:
  explicit KeyboardPort(KeySource& source) : source_(source) {}

  bool KeyPressed();
  void WaitForKey();  // until a key is waiting; reads nothing
  std::uint8_t ReadKey();

  // Until a key or a pointer event is waiting; reads nothing.
  void WaitForInput();
  [[nodiscard]] bool PointerWaiting() const { return !pointer_.Empty(); }
  PointerEvent ReadPointer();  // only when one is waiting

  // Tells the machine that typed text is wanted (see KeySource::TextWanted).
  void TextWanted(bool wanted) { source_.TextWanted(wanted); }

 private:
  KeySource& source_;
  KeyBuffer buffer_;
  PointerQueue pointer_;
  bool scanPending_ = false;
  std::uint8_t pendingScan_ = 0;
};

// Wants typed text for as long as it lives, however the reading ends.
class TextWantedWhile {
 public:
  explicit TextWantedWhile(KeyboardPort& port) : port_(port) { port_.TextWanted(true); }
  ~TextWantedWhile() { port_.TextWanted(false); }
  TextWantedWhile(const TextWantedWhile&) = delete;
  TextWantedWhile& operator=(const TextWantedWhile&) = delete;

 private:
  KeyboardPort& port_;
};

}  // namespace platform
