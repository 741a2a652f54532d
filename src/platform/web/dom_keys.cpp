#include "platform/web/dom_keys.h"

#include <cstdint>
#include <vector>

#include "platform/machine/bios_keys.h"
#include "platform/machine/cp437.h"

namespace platform::web {

namespace {

using machine::MovementKey;

// What a keydown means to the program.
struct Meaning {
  enum Kind {
    kText,        // the characters `key` types, if any
    kKey,         // `key`
    kTaken,       // nothing
    kFullScreen,  // Alt+Enter: taken by the page
  } kind = kText;
  KeyStroke key;
};

constexpr Meaning Give(KeyStroke key) {
  return {Meaning::kKey, key};
}
constexpr Meaning Char(int c) {
  return Give(KeyStroke::Char(static_cast<std::uint8_t>(c)));
}
constexpr Meaning Extended(int scan) {
  return Give(KeyStroke::Extended(static_cast<std::uint8_t>(scan)));
}
constexpr Meaning kSwallowed{Meaning::kTaken, {}};
constexpr Meaning kTyped{};

struct Modifiers {
  bool shift;
  bool ctrl;
  bool alt;     // left Alt only
  bool altGr;   // right Alt, or the layout's AltGraph
  bool anyAlt;  // either Alt, for the full-screen switch
  std::optional<bool> numLock;
};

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

// A key whose character is of a non-Latin layout (or unknown), where its place says more.
bool NonLatin(std::string_view key) {
  return AsciiOf(key) == 0;
}

// Where the key is: `code`, or when the browser does not say, the key's name (the DOM names
// the editing and function keys alike in both).
std::string_view PlaceOf(const DomKeyEvent& event) {
  if (event.code.empty() || event.code == "Unidentified") {
    return event.key;
  }
  return event.code;
}

// The letter 'a'..'z' of a place "KeyA".."KeyZ", or 0.
int LetterAt(std::string_view place) {
  if (place.size() == 4 && place.starts_with("Key") && place[3] >= 'A' && place[3] <= 'Z') {
    return 'a' + (place[3] - 'A');
  }
  return 0;
}

// The digit of a place "Digit0".."Digit9", or 0.
int DigitAt(std::string_view place) {
  if (place.size() == 6 && place.starts_with("Digit") && place[5] >= '0' && place[5] <= '9') {
    return place[5];
  }
  return 0;
}

// The US layout's symbols, plain and shifted, by place.
struct UsKey {
  std::string_view place;
  char plain;
  char shifted;
};
constexpr UsKey kUsKeys[] = {
    {"Digit1", '1', '!'},      {"Digit2", '2', '@'},       {"Digit3", '3', '#'},
    {"Digit4", '4', '$'},      {"Digit5", '5', '%'},       {"Digit6", '6', '^'},
    {"Digit7", '7', '&'},      {"Digit8", '8', '*'},       {"Digit9", '9', '('},
    {"Digit0", '0', ')'},      {"Minus", '-', '_'},        {"Equal", '=', '+'},
    {"BracketLeft", '[', '{'}, {"BracketRight", ']', '}'}, {"Backslash", '\\', '|'},
    {"Semicolon", ';', ':'},   {"Quote", '\'', '"'},       {"Backquote", '`', '~'},
    {"Comma", ',', '<'},       {"Period", '.', '>'},       {"Slash", '/', '?'},
};

// The key's character without Shift, as the window's key code has it: letters in lower case,
// the US layout's shifted symbols as the plain one at their place; 0 for no ASCII character.
int PlainOf(std::string_view key, std::string_view place) {
  char c = AsciiOf(key);
  if (c >= 'A' && c <= 'Z') {
    return c + 32;
  }
  for (const UsKey& us : kUsKeys) {
    if (us.place == place && us.shifted == c) {
      return us.plain;
    }
  }
  return c;
}

// The letter 'a'..'z' a key stands for, or 0.
int LetterOf(std::string_view key, std::string_view place) {
  int c = PlainOf(key, place);
  if (c >= 'a' && c <= 'z') {
    return c;
  }
  return NonLatin(key) ? LetterAt(place) : 0;
}

// The digit '0'..'9' of a key on the number row (by place: AZERTY's row types symbols), or 0.
int DigitOf(std::string_view key, std::string_view place) {
  char c = AsciiOf(key);
  if (c >= '0' && c <= '9') {
    return c;
  }
  return DigitAt(place);
}

// '-' or '=' for the two keys right of the number row, or 0.
int MinusOrEqualsOf(std::string_view key, std::string_view place) {
  int c = PlainOf(key, place);
  if (c == '-' || c == '=') {
    return c;
  }
  if (NonLatin(key) && place == "Minus") {
    return '-';
  }
  if (NonLatin(key) && place == "Equal") {
    return '=';
  }
  return 0;
}

Meaning MoveKey(MovementKey move, bool ctrl) {
  return Extended(machine::MovementScan(move, ctrl));
}

Meaning EnterKey(const Modifiers& m) {
  if (m.anyAlt) {
    return {Meaning::kFullScreen, {}};
  }
  return Char(m.ctrl ? 10 : 13);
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

// The keypad, wholly: its digits as `key` says they typed, its operators as characters.
Meaning KeypadKey(const DomKeyEvent& event, std::string_view place, const Modifiers& m) {
  struct Pad {
    std::string_view place;
    char character;
    MovementKey move;
    bool moves;  // false for Numpad5, which is nothing without Num Lock
  };
  static constexpr Pad kPads[] = {
      {"Numpad0", '0', machine::kMoveIns, true},       {"Numpad1", '1', machine::kMoveEnd, true},
      {"Numpad2", '2', machine::kMoveDown, true},      {"Numpad3", '3', machine::kMovePgDn, true},
      {"Numpad4", '4', machine::kMoveLeft, true},      {"Numpad5", '5', machine::kMoveUp, false},
      {"Numpad6", '6', machine::kMoveRight, true},     {"Numpad7", '7', machine::kMoveHome, true},
      {"Numpad8", '8', machine::kMoveUp, true},        {"Numpad9", '9', machine::kMovePgUp, true},
      {"NumpadDecimal", '.', machine::kMoveDel, true},
  };
  struct Operator {
    std::string_view place;
    char character;
  };
  static constexpr Operator kOperators[] = {
      {"NumpadDivide", '/'}, {"NumpadMultiply", '*'}, {"NumpadSubtract", '-'},
      {"NumpadAdd", '+'},    {"NumpadEqual", '='},    {"NumpadComma", ','},
  };
  if (place == "NumpadEnter") {
    return EnterKey(m);
  }
  for (const Pad& pad : kPads) {
    if (pad.place != place) {
      continue;
    }
    if (m.alt) {
      return kSwallowed;
    }
    bool types = IsText(event.key);
    if (event.key.empty() || event.key == "Unidentified") {
      types = m.numLock.value_or(true) != m.shift;
    }
    if (types) {
      return Char(pad.character);
    }
    return pad.moves ? MoveKey(pad.move, m.ctrl) : kSwallowed;
  }
  for (const Operator& op : kOperators) {
    if (op.place == place) {
      return m.alt ? kSwallowed : Char(op.character);
    }
  }
  return kSwallowed;
}

// Keys that type characters, with Ctrl or left Alt held: their codes, or nothing.
Meaning ControlOrAltKey(std::string_view key, std::string_view place, const Modifiers& m) {
  if (m.alt) {
    if (int letter = LetterOf(key, place); letter != 0) {
      static constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                       36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                       31, 20, 22, 47, 17, 45, 21, 44};
      return Extended(kLetterScan[letter - 'a']);
    }
    if (int digit = DigitOf(key, place); digit != 0) {
      return Extended(digit == '0' ? 129 : 120 + digit - '1');
    }
    if (int c = MinusOrEqualsOf(key, place); c != 0) {
      return Extended(c == '-' ? 130 : 131);
    }
    return kSwallowed;
  }
  if (int letter = LetterOf(key, place); letter != 0) {
    return Char(letter - 'a' + 1);
  }
  switch (PlainOf(key, place)) {
    case '[':
      return Char(27);
    case '\\':
      return Char(28);
    case ']':
      return Char(29);
    case '6':
      return Char(30);
    case '-':
      return Char(31);
    case '2':
      return Extended(3);  // the PC's Ctrl+@: character 0
    default:
      return kSwallowed;
  }
}

Meaning Translate(const DomKeyEvent& event, const Modifiers& m) {
  std::string_view place = PlaceOf(event);
  if (place.starts_with("Numpad")) {
    return KeypadKey(event, place, m);
  }
  struct Movement {
    std::string_view place;
    MovementKey move;
  };
  static constexpr Movement kMovements[] = {
      {"ArrowUp", machine::kMoveUp},     {"ArrowDown", machine::kMoveDown},
      {"ArrowLeft", machine::kMoveLeft}, {"ArrowRight", machine::kMoveRight},
      {"Home", machine::kMoveHome},      {"End", machine::kMoveEnd},
      {"PageUp", machine::kMovePgUp},    {"PageDown", machine::kMovePgDn},
      {"Insert", machine::kMoveIns},     {"Delete", machine::kMoveDel},
  };
  if (place == "Enter") {
    return EnterKey(m);
  }
  if (place == "Escape") {
    return Char(27);
  }
  if (place == "Backspace") {
    return Char(m.ctrl ? 127 : 8);
  }
  if (place == "Tab") {
    return m.shift ? Extended(15) : Char(9);
  }
  for (const Movement& movement : kMovements) {
    if (movement.place == place) {
      return MoveKey(movement.move, m.ctrl);
    }
  }
  if (int n = FunctionKeyNumber(place); n != 0) {
    return Extended(machine::FunctionKeyScan(n, m.shift, m.ctrl, m.alt));
  }
  // AltGr types characters, Ctrl with it included (Windows reports AltGr as Ctrl and Alt).
  if (m.altGr || !(m.ctrl || m.alt)) {
    return kTyped;
  }
  return ControlOrAltKey(event.key, place, m);
}

// F5, F11 and F12: reload, full screen and developer tools stay the browser's.
bool BrowserKey(const DomKeyEvent& event) {
  int n = FunctionKeyNumber(PlaceOf(event));
  return n == 5 || n == 11 || n == 12;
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
  bool rightAltOnly = event.alt && rightAlt_ && !leftAlt_;
  Modifiers m{.shift = event.shift,
              .ctrl = event.ctrl,
              .alt = event.alt && !event.altGraph && !rightAltOnly,
              .altGr = event.altGraph || rightAltOnly,
              .anyAlt = event.alt,
              .numLock = event.numLock};
  Meaning meaning = Translate(event, m);
  switch (meaning.kind) {
    case Meaning::kText: {
      std::vector<std::uint8_t> codes;
      if (IsText(event.key)) {
        codes = machine::Utf8ToCp437(event.key);
      }
      for (std::uint8_t code : codes) {
        buffer.Push(KeyStroke::Char(code));
      }
      return {.suppressDefault = !codes.empty()};
    }
    case Meaning::kKey:
      buffer.Push(meaning.key);
      return {.suppressDefault = !BrowserKey(event)};
    case Meaning::kTaken:
      return {};
    case Meaning::kFullScreen:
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
