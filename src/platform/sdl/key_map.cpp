#include "platform/sdl/key_map.h"

#include <cstdint>

#include "platform/machine/bios_keys.h"
#include "platform/machine/cp437.h"

namespace platform::sdl {

namespace {

// What a key press means to the program.
struct Meaning {
  enum Kind {
    kNothing,     // its text, if any, is the key
    kKey,         // `key`, and its text is dropped
    kTaken,       // no key, and its text is dropped
    kFullScreen,  // Alt+Enter: taken by the window
  } kind = kNothing;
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
constexpr Meaning kNone{};

struct Modifiers {
  bool shift;
  bool ctrl;
  bool alt;     // left Alt only
  bool altGr;   // right Alt, or the layout's Mode key
  bool anyAlt;  // either Alt, for the full-screen switch
  bool numLock;
};

Modifiers ModifiersOf(const SDL_Keysym& key) {
  return {.shift = (key.mod & KMOD_SHIFT) != 0,
          .ctrl = (key.mod & KMOD_CTRL) != 0,
          .alt = (key.mod & KMOD_LALT) != 0,
          .altGr = (key.mod & (KMOD_RALT | KMOD_MODE)) != 0,
          .anyAlt = (key.mod & KMOD_ALT) != 0,
          .numLock = (key.mod & KMOD_NUM) != 0};
}

// PC scan codes of the letters a..z.
constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// A keycode that is a character of a non-Latin layout (or none at all), where the key's
// position says more than its character.
bool NonLatin(SDL_Keycode sym) {
  return sym == SDLK_UNKNOWN || (sym > 127 && (sym & SDLK_SCANCODE_MASK) == 0);
}

// The letter 'a'..'z' a key stands for, or 0.
int LetterOf(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return static_cast<int>(key.sym);
  }
  if (NonLatin(key.sym) && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    return 'a' + (key.scancode - SDL_SCANCODE_A);
  }
  return 0;
}

// The digit '0'..'9' of a key on the number row (by position: AZERTY's row types symbols),
// or 0.
int DigitOf(const SDL_Keysym& key) {
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) {
    return static_cast<int>(key.sym);
  }
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9) {
    return '1' + (key.scancode - SDL_SCANCODE_1);
  }
  return key.scancode == SDL_SCANCODE_0 ? '0' : 0;
}

// '-' or '=' for the two keys right of the number row, or 0.
int MinusOrEqualsOf(const SDL_Keysym& key) {
  if (key.sym == SDLK_MINUS || key.sym == SDLK_EQUALS) {
    return static_cast<int>(key.sym);
  }
  if (NonLatin(key.sym) && key.scancode == SDL_SCANCODE_MINUS) {
    return '-';
  }
  if (NonLatin(key.sym) && key.scancode == SDL_SCANCODE_EQUALS) {
    return '=';
  }
  return 0;
}

Meaning FunctionKey(int n, const Modifiers& m) {  // n = 1..12
  return Extended(machine::FunctionKeyScan(n, m.shift, m.ctrl, m.alt));
}

Meaning MoveKey(machine::MovementKey move, bool ctrl) {
  return Extended(machine::MovementScan(move, ctrl));
}

Meaning EnterKey(const Modifiers& m) {
  if (m.anyAlt) {
    return {Meaning::kFullScreen, {}};
  }
  return Char(m.ctrl ? 10 : 13);
}

// The keypad, wholly: its digits by Num Lock (which Shift turns round, as on the PC), its
// operators as characters.
Meaning KeypadKey(SDL_Scancode scancode, const Modifiers& m) {
  struct Pad {
    SDL_Scancode scancode;
    char character;
    machine::MovementKey move;
    bool moves;  // false for KP_5, which is nothing without Num Lock
  };
  static constexpr Pad kPads[] = {
      {SDL_SCANCODE_KP_0, '0', machine::kMoveIns, true},
      {SDL_SCANCODE_KP_1, '1', machine::kMoveEnd, true},
      {SDL_SCANCODE_KP_2, '2', machine::kMoveDown, true},
      {SDL_SCANCODE_KP_3, '3', machine::kMovePgDn, true},
      {SDL_SCANCODE_KP_4, '4', machine::kMoveLeft, true},
      {SDL_SCANCODE_KP_5, '5', machine::kMoveUp, false},
      {SDL_SCANCODE_KP_6, '6', machine::kMoveRight, true},
      {SDL_SCANCODE_KP_7, '7', machine::kMoveHome, true},
      {SDL_SCANCODE_KP_8, '8', machine::kMoveUp, true},
      {SDL_SCANCODE_KP_9, '9', machine::kMovePgUp, true},
      {SDL_SCANCODE_KP_PERIOD, '.', machine::kMoveDel, true},
  };
  if (scancode == SDL_SCANCODE_KP_ENTER) {
    return EnterKey(m);
  }
  for (const Pad& pad : kPads) {
    if (pad.scancode != scancode) {
      continue;
    }
    if (m.alt) {
      return kSwallowed;
    }
    if (m.numLock != m.shift) {
      return Char(pad.character);
    }
    return pad.moves ? MoveKey(pad.move, m.ctrl) : kSwallowed;
  }
  switch (scancode) {
    case SDL_SCANCODE_KP_DIVIDE:
      return m.alt ? kSwallowed : Char('/');
    case SDL_SCANCODE_KP_MULTIPLY:
      return m.alt ? kSwallowed : Char('*');
    case SDL_SCANCODE_KP_MINUS:
      return m.alt ? kSwallowed : Char('-');
    case SDL_SCANCODE_KP_PLUS:
      return m.alt ? kSwallowed : Char('+');
    case SDL_SCANCODE_KP_EQUALS:
      return m.alt ? kSwallowed : Char('=');
    case SDL_SCANCODE_KP_COMMA:
      return m.alt ? kSwallowed : Char(',');
    default:
      return kSwallowed;
  }
}

bool OnKeypad(SDL_Scancode scancode) {
  return (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD) ||
         scancode == SDL_SCANCODE_KP_EQUALS || scancode == SDL_SCANCODE_KP_COMMA ||
         (scancode >= SDL_SCANCODE_KP_00 && scancode <= SDL_SCANCODE_KP_HEXADECIMAL);
}

// Keys that type characters, with Ctrl or left Alt held: their codes, or nothing (the text SDL
// may send for them is not what the PC gives).
Meaning ControlOrAltKey(const SDL_Keysym& key, const Modifiers& m) {
  if (m.alt) {
    if (int letter = LetterOf(key); letter != 0) {
      return Extended(kLetterScan[letter - 'a']);
    }
    if (int digit = DigitOf(key); digit != 0) {
      return Extended(digit == '0' ? 129 : 120 + digit - '1');
    }
    if (int c = MinusOrEqualsOf(key); c != 0) {
      return Extended(c == '-' ? 130 : 131);
    }
    return kSwallowed;
  }
  if (int letter = LetterOf(key); letter != 0) {
    return Char(letter - 'a' + 1);
  }
  switch (key.sym) {
    case SDLK_LEFTBRACKET:
      return Char(27);
    case SDLK_BACKSLASH:
      return Char(28);
    case SDLK_RIGHTBRACKET:
      return Char(29);
    case SDLK_6:
      return Char(30);
    case SDLK_MINUS:
      return Char(31);
    case SDLK_2:
      return Extended(3);  // the PC's Ctrl+@: character 0
    default:
      return kSwallowed;
  }
}

Meaning Translate(const SDL_Keysym& key) {
  Modifiers m = ModifiersOf(key);
  if (OnKeypad(key.scancode)) {
    return KeypadKey(key.scancode, m);
  }
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
      return EnterKey(m);
    case SDL_SCANCODE_ESCAPE:
      return Char(27);
    case SDL_SCANCODE_BACKSPACE:
      return Char(m.ctrl ? 127 : 8);
    case SDL_SCANCODE_TAB:
      return m.shift ? Extended(15) : Char(9);
    case SDL_SCANCODE_UP:
      return MoveKey(machine::kMoveUp, m.ctrl);
    case SDL_SCANCODE_DOWN:
      return MoveKey(machine::kMoveDown, m.ctrl);
    case SDL_SCANCODE_LEFT:
      return MoveKey(machine::kMoveLeft, m.ctrl);
    case SDL_SCANCODE_RIGHT:
      return MoveKey(machine::kMoveRight, m.ctrl);
    case SDL_SCANCODE_HOME:
      return MoveKey(machine::kMoveHome, m.ctrl);
    case SDL_SCANCODE_END:
      return MoveKey(machine::kMoveEnd, m.ctrl);
    case SDL_SCANCODE_PAGEUP:
      return MoveKey(machine::kMovePgUp, m.ctrl);
    case SDL_SCANCODE_PAGEDOWN:
      return MoveKey(machine::kMovePgDn, m.ctrl);
    case SDL_SCANCODE_INSERT:
      return MoveKey(machine::kMoveIns, m.ctrl);
    case SDL_SCANCODE_DELETE:
      return MoveKey(machine::kMoveDel, m.ctrl);
    default:
      break;
  }
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12) {
    return FunctionKey(key.scancode - SDL_SCANCODE_F1 + 1, m);
  }
  // AltGr types characters through text input, Ctrl with it included (Windows reports AltGr
  // as Ctrl plus right Alt).
  if (m.altGr || !(m.ctrl || m.alt)) {
    return kNone;
  }
  return ControlOrAltKey(key, m);
}

}  // namespace

bool SdlKeyTranslator::KeyDown(const SDL_Keysym& key, KeyBuffer& buffer) {
  Meaning meaning = Translate(key);
  dropText_ = meaning.kind != Meaning::kNothing;
  if (meaning.kind == Meaning::kKey) {
    buffer.Push(meaning.key);
  }
  return meaning.kind == Meaning::kFullScreen;
}

void SdlKeyTranslator::TextInput(std::string_view utf8, KeyBuffer& buffer) {
  if (dropText_) {
    return;
  }
  for (std::uint8_t code : machine::Utf8ToCp437(utf8)) {
    buffer.Push(KeyStroke::Char(code));
  }
}

}  // namespace platform::sdl
