#include "platform/web/dom_keys.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/machine/cp437.h"
#include "platform/machine/key_translation.h"

namespace platform::web {

namespace {

using machine::KeyMeaning;
using machine::KeyPosition;

// A key value that names a key ("Enter", "F1", "Unidentified") rather than typing text: the
// DOM's names are ASCII letters and digits starting with a capital.
bool IsNamed(std::string_view key) {
  if (key.size() < 2 || key[0] < 'A' || key[0] > 'Z') {
    return false;
  }
  for (char c : key) {
    bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) {
      return false;
    }
  }
  return true;
}

bool IsText(std::string_view key) {
  return !key.empty() && !IsNamed(key);
}

// The one ASCII character `key` types, or 0.
char AsciiOf(std::string_view key) {
  return key.size() == 1 && static_cast<unsigned char>(key[0]) < 128 ? key[0] : 0;
}

// Where the key is: `code`, or when the browser does not say, the key's name (the DOM names
// the editing and function keys alike in both).
std::string_view PlaceOf(const DomKeyEvent& event) {
  if (event.code.empty() || event.code == "Unidentified") {
    return event.key;
  }
  return event.code;
}

// The number of function key "F1".."F12", or 0.
int FunctionKeyNumber(std::string_view place) {
  if (place.size() < 2 || place.size() > 3 || place[0] != 'F') {
    return 0;
  }
  int n = 0;
  for (char c : place.substr(1)) {
    if (c < '0' || c > '9') {
      return 0;
    }
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 && place[1] != '0' ? n : 0;
}

// The key at a place: "KeyA", "Digit1", "F1", "Numpad8", "ArrowUp", ...
KeyPosition PositionOf(std::string_view place) {
  if (place.size() == 4 && place.starts_with("Key") && place[3] >= 'A' && place[3] <= 'Z') {
    return machine::LetterPosition(place[3] - 'A');
  }
  if (place.size() == 6 && place.starts_with("Digit") && place[5] >= '0' && place[5] <= '9') {
    return machine::DigitPosition(place[5] - '0');
  }
  if (place.size() == 7 && place.starts_with("Numpad") && place[6] >= '0' && place[6] <= '9') {
    return machine::PadDigitPosition(place[6] - '0');
  }
  if (int n = FunctionKeyNumber(place); n != 0) {
    return machine::FunctionKeyPosition(n);
  }
  struct Place {
    std::string_view place;
    KeyPosition position;
  };
  static constexpr Place kPlaces[] = {
      {"Minus", KeyPosition::kMinus},
      {"Equal", KeyPosition::kEquals},
      {"BracketLeft", KeyPosition::kBracketLeft},
      {"BracketRight", KeyPosition::kBracketRight},
      {"Backslash", KeyPosition::kBackslash},
      {"Semicolon", KeyPosition::kSemicolon},
      {"Quote", KeyPosition::kQuote},
      {"Backquote", KeyPosition::kBackquote},
      {"Comma", KeyPosition::kComma},
      {"Period", KeyPosition::kPeriod},
      {"Slash", KeyPosition::kSlash},
      {"Space", KeyPosition::kSpace},
      {"Enter", KeyPosition::kEnter},
      {"Escape", KeyPosition::kEscape},
      {"Backspace", KeyPosition::kBackspace},
      {"Tab", KeyPosition::kTab},
      {"ArrowUp", KeyPosition::kUp},
      {"ArrowDown", KeyPosition::kDown},
      {"ArrowLeft", KeyPosition::kLeft},
      {"ArrowRight", KeyPosition::kRight},
      {"Home", KeyPosition::kHome},
      {"End", KeyPosition::kEnd},
      {"PageUp", KeyPosition::kPageUp},
      {"PageDown", KeyPosition::kPageDown},
      {"Insert", KeyPosition::kInsert},
      {"Delete", KeyPosition::kDelete},
      {"NumpadDecimal", KeyPosition::kPadDecimal},
      {"NumpadDivide", KeyPosition::kPadDivide},
      {"NumpadMultiply", KeyPosition::kPadMultiply},
      {"NumpadSubtract", KeyPosition::kPadSubtract},
      {"NumpadAdd", KeyPosition::kPadAdd},
      {"NumpadEqual", KeyPosition::kPadEquals},
      {"NumpadComma", KeyPosition::kPadComma},
      {"NumpadEnter", KeyPosition::kPadEnter},
  };
  for (const Place& p : kPlaces) {
    if (p.place == place) {
      return p.position;
    }
  }
  return place.starts_with("Numpad") ? KeyPosition::kPadOther : KeyPosition::kNone;
}

// The US layout's symbols, plain and shifted, by position.
struct UsKey {
  KeyPosition position;
  char plain;
  char shifted;
};
constexpr UsKey kUsKeys[] = {
    {KeyPosition::kDigit1, '1', '!'},      {KeyPosition::kDigit2, '2', '@'},
    {KeyPosition::kDigit3, '3', '#'},      {KeyPosition::kDigit4, '4', '$'},
    {KeyPosition::kDigit5, '5', '%'},      {KeyPosition::kDigit6, '6', '^'},
    {KeyPosition::kDigit7, '7', '&'},      {KeyPosition::kDigit8, '8', '*'},
    {KeyPosition::kDigit9, '9', '('},      {KeyPosition::kDigit0, '0', ')'},
    {KeyPosition::kMinus, '-', '_'},       {KeyPosition::kEquals, '=', '+'},
    {KeyPosition::kBracketLeft, '[', '{'}, {KeyPosition::kBracketRight, ']', '}'},
    {KeyPosition::kBackslash, '\\', '|'},  {KeyPosition::kSemicolon, ';', ':'},
    {KeyPosition::kQuote, '\'', '"'},      {KeyPosition::kBackquote, '`', '~'},
    {KeyPosition::kComma, ',', '<'},       {KeyPosition::kPeriod, '.', '>'},
    {KeyPosition::kSlash, '/', '?'},
};

// The key's character without Shift, as the window's key code has it: letters in lower case,
// the US layout's shifted symbols as the plain one at their place; 0 for no ASCII character.
char PlainOf(std::string_view key, KeyPosition position) {
  char c = AsciiOf(key);
  if (c >= 'A' && c <= 'Z') {
    return static_cast<char>(c + 32);
  }
  for (const UsKey& us : kUsKeys) {
    if (us.position == position && us.shifted == c) {
      return us.plain;
    }
  }
  return c;
}

// The Num Lock the keypad's digits went by. `key` says whether they typed, with Shift applied
// already (Windows hides Shift from the key it turned round, macOS has no Num Lock); the Num
// Lock state decides only when `key` does not tell, and where the browser keeps none it is on.
bool NumLockOf(const DomKeyEvent& event) {
  if (event.key.empty() || event.key == "Unidentified") {
    return event.numLock.value_or(true);
  }
  return IsText(event.key) != event.shift;
}

// The browser's own keys, which the programs leave to it (why these: dom_keys.h).
bool BrowsersKey(const machine::PressedKey& press) {
  using P = KeyPosition;
  const P p = press.position;
  const machine::KeyModifiers& m = press.modifiers;
  if (p == P::kF5 || p == P::kF11 || p == P::kF12) {
    return true;
  }
  // Ctrl or left Alt, not both; AltGr types characters.
  if (m.altGr || m.ctrl == m.alt) {
    return false;
  }
  const int letter = machine::LetterOf(press);
  const int digit = machine::DigitOf(press);
  if (m.ctrl) {
    if (letter != 0) {
      return m.shift || (letter != 'h' && letter != 'm');
    }
    const char c = press.plain;
    const bool zoom = c == '-' || c == '=' || c == '+' || p == P::kMinus || p == P::kEquals ||
                      p == P::kPadAdd || p == P::kPadSubtract;
    return digit != 0 || zoom || p == P::kTab || p == P::kPageUp || p == P::kPageDown ||
           p == P::kF4 || (p == P::kDelete && m.shift);
  }
  static constexpr std::string_view kAltLetters = "bdefhstv";
  if (letter != 0) {
    return kAltLetters.find(static_cast<char>(letter)) != std::string_view::npos;
  }
  return (digit != 0 && digit != '0') || p == P::kLeft || p == P::kRight || p == P::kHome ||
         p == P::kF4;
}

}  // namespace

DomKeyAnswer DomKeyTranslator::KeyDown(const DomKeyEvent& event, KeyBuffer& buffer) {
  if (event.code == "AltLeft") {
    leftAlt_ = true;
  } else if (event.code == "AltRight") {
    rightAlt_ = true;
  }
  if (event.composing || event.key == "Process" || event.meta) {
    return {};
  }
  // The DOM's Alt is either Alt; right Alt held alone is AltGr.
  const bool rightAltOnly = event.alt && rightAlt_ && !leftAlt_;
  const KeyPosition position = PositionOf(PlaceOf(event));
  const machine::PressedKey press{
      .position = position,
      .plain = PlainOf(event.key, position),
      // A character of a non-Latin layout, or none known: the place says more.
      .nonLatin = AsciiOf(event.key) == 0,
      .modifiers = {.shift = event.shift,
                    .ctrl = event.ctrl,
                    .alt = event.alt && !event.altGraph && !rightAltOnly,
                    .altGr = event.altGraph || rightAltOnly,
                    .anyAlt = event.alt,
                    .numLock = NumLockOf(event)}};
  if (BrowsersKey(press)) {
    return {};
  }
  const KeyMeaning meaning = machine::TranslateKey(press);
  switch (meaning.kind) {
    case KeyMeaning::kText: {
      std::vector<std::uint8_t> codes;
      if (IsText(event.key)) {
        codes = machine::Utf8ToCp437(event.key);
      }
      for (std::uint8_t code : codes) {
        buffer.Push(KeyStroke::Char(code));
      }
      return {.suppressDefault = !codes.empty()};
    }
    case KeyMeaning::kKey:
      buffer.Push(meaning.stroke);
      return {.suppressDefault = true};
    case KeyMeaning::kTaken:
      return {};
    case KeyMeaning::kFullScreen:
      return {.suppressDefault = true, .toggleFullScreen = !event.repeat};
  }
  return {};
}

void DomKeyTranslator::KeyUp(const DomKeyEvent& event) {
  if (event.code == "AltLeft") {
    leftAlt_ = false;
  } else if (event.code == "AltRight") {
    rightAlt_ = false;
  }
}

}  // namespace platform::web
