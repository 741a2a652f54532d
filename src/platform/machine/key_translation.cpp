/*
 * Sorts a key press by its position first: the keypad, then the named keys, then the function
 * keys, each with its own rules for what is held. What remains is a key that types characters,
 * left to its text unless Ctrl or left Alt asks for a code. There the layout's character is looked
 * at before the position for letters, and kSwallowed answers where no code is found, so that the
 * key's text does not get through either.
 */
#include "platform/machine/key_translation.h"

#include "platform/machine/bios_keys.h"
#include "platform/scan_codes.h"

namespace platform::machine {

namespace {

using P = KeyPosition;

constexpr KeyMeaning Char(int c) {
  return {KeyMeaning::kKey, KeyStroke::Char(static_cast<std::uint8_t>(c))};
}
constexpr KeyMeaning Extended(std::uint8_t scan) {
  return {KeyMeaning::kKey, KeyStroke::Extended(scan)};
}
constexpr KeyMeaning kSwallowed{KeyMeaning::kTaken, {}};
constexpr KeyMeaning kTyped{};

// Holds only as long as KeyPosition keeps each run in order, as the ranges compare enumerators by
// value.
constexpr bool Within(P p, P first, P last) {
  return p >= first && p <= last;
}

// Alt+a..z.
constexpr std::uint8_t kAltLetters[26] = {
    scan::kAltA, scan::kAltB, scan::kAltC, scan::kAltD, scan::kAltE, scan::kAltF, scan::kAltG,
    scan::kAltH, scan::kAltI, scan::kAltJ, scan::kAltK, scan::kAltL, scan::kAltM, scan::kAltN,
    scan::kAltO, scan::kAltP, scan::kAltQ, scan::kAltR, scan::kAltS, scan::kAltT, scan::kAltU,
    scan::kAltV, scan::kAltW, scan::kAltX, scan::kAltY, scan::kAltZ};
// Alt+0..9.
constexpr std::uint8_t kAltDigits[10] = {scan::kAlt0, scan::kAlt1, scan::kAlt2, scan::kAlt3,
                                         scan::kAlt4, scan::kAlt5, scan::kAlt6, scan::kAlt7,
                                         scan::kAlt8, scan::kAlt9};

// '-' or '=' for the two keys right of the number row, or 0.
int MinusOrEqualsOf(const PressedKey& press) {
  if (press.plain == '-' || press.plain == '=') {
    return press.plain;
  }
  // By place only when the layout gives nothing in ASCII, so a key that plainly types another
  // character is not mistaken for '-' or '='.
  if (press.nonLatin && press.position == P::kMinus) {
    return '-';
  }
  if (press.nonLatin && press.position == P::kEquals) {
    return '=';
  }
  return 0;
}

KeyMeaning MoveKey(MovementKey move, bool ctrl) {
  return Extended(MovementScan(move, ctrl));
}

KeyMeaning EnterKey(const KeyModifiers& m) {
  // Either Alt wins over Ctrl, so Ctrl+Alt+Enter switches full screen too.
  if (m.anyAlt) {
    return {KeyMeaning::kFullScreen, {}};
  }
  return Char(m.ctrl ? 10 : 13);
}

// The keypad, wholly: its digits by Num Lock (which Shift turns round), its operators as
// characters.
KeyMeaning KeypadKey(P position, const KeyModifiers& m) {
  struct Pad {
    char character;
    MovementKey move;
    bool moves;  // false for 5, which is nothing without Num Lock
  };
  // By position from 0 on; the decimal point follows 9.
  static constexpr Pad kPads[] = {
      {'0', kMoveIns, true},   {'1', kMoveEnd, true},  {'2', kMoveDown, true},
      {'3', kMovePgDn, true},  {'4', kMoveLeft, true}, {'5', kMoveUp, false},
      {'6', kMoveRight, true}, {'7', kMoveHome, true}, {'8', kMoveUp, true},
      {'9', kMovePgUp, true},  {'.', kMoveDel, true},
  };
  if (position == P::kPadEnter) {
    return EnterKey(m);
  }
  if (Within(position, P::kPad0, P::kPadDecimal)) {
    // The table follows the enum's order: kPad7 lies 7 past kPad0 and finds the '7' entry,
    // kPadDecimal lies 10 past and finds '.'.
    const Pad& pad = kPads[static_cast<int>(position) - static_cast<int>(P::kPad0)];
    if (m.alt) {
      return kSwallowed;
    }
    // Num Lock or Shift alone gives the character; with both or neither the key moves.
    if (m.numLock != m.shift) {
      return Char(pad.character);
    }
    return pad.moves ? MoveKey(pad.move, m.ctrl) : kSwallowed;
  }
  char character = 0;
  switch (position) {
    case P::kPadDivide:
      character = '/';
      break;
    case P::kPadMultiply:
      character = '*';
      break;
    case P::kPadSubtract:
      character = '-';
      break;
    case P::kPadAdd:
      character = '+';
      break;
    case P::kPadEquals:
      character = '=';
      break;
    case P::kPadComma:
      character = ',';
      break;
    default:
      return kSwallowed;
  }
  return m.alt ? kSwallowed : Char(character);
}

// Keys that type characters, with Ctrl or left Alt held: their codes, or nothing (the text the
// key may type then is not what the PC gives).
KeyMeaning ControlOrAltKey(const PressedKey& press) {
  // Alt is looked at before Ctrl, so with both held the Alt code is given.
  if (press.modifiers.alt) {
    if (int letter = LetterOf(press); letter != 0) {
      return Extended(kAltLetters[letter - 'a']);
    }
    // Comes before '-' and '=', so on a layout that prints '-' on the 6 key, Alt there gives
    // Alt+6.
    if (int digit = DigitOf(press); digit != 0) {
      return Extended(kAltDigits[digit - '0']);
    }
    if (int c = MinusOrEqualsOf(press); c != 0) {
      return Extended(c == '-' ? scan::kAltMinus : scan::kAltEquals);
    }
    return kSwallowed;
  }
  if (int letter = LetterOf(press); letter != 0) {
    // Ctrl+c, for one, gives 99 - 97 + 1 = 3.
    return Char(letter - 'a' + 1);
  }
  switch (press.plain) {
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
      return Extended(scan::kCtrlAt);
    default:
      return kSwallowed;
  }
}

}  // namespace

int LetterOf(const PressedKey& press) {
  if (press.plain >= 'a' && press.plain <= 'z') {
    return press.plain;
  }
  // The layout's letter comes first: where the key at Q's place prints 'a', it is A. The place
  // counts only for nonLatin.
  if (press.nonLatin && Within(press.position, P::kA, P::kZ)) {
    return 'a' + (static_cast<int>(press.position) - static_cast<int>(P::kA));
  }
  return 0;
}

int DigitOf(const PressedKey& press) {
  if (press.plain >= '0' && press.plain <= '9') {
    return press.plain;
  }
  // Unlike a letter, a digit goes by place whatever else the layout prints: '&' on the 1 key still
  // gives '1'.
  if (Within(press.position, P::kDigit0, P::kDigit9)) {
    return '0' + (static_cast<int>(press.position) - static_cast<int>(P::kDigit0));
  }
  return 0;
}

KeyMeaning TranslateKey(const PressedKey& press) {
  const KeyModifiers& m = press.modifiers;
  const P position = press.position;
  if (Within(position, P::kPad0, P::kPadOther)) {
    return KeypadKey(position, m);
  }
  switch (position) {
    case P::kEnter:
      return EnterKey(m);
    case P::kEscape:
      return Char(27);
    case P::kBackspace:
      return Char(m.ctrl ? 127 : 8);
    case P::kTab:
      return m.shift ? Extended(scan::kShiftTab) : Char(9);
    case P::kUp:
      return MoveKey(kMoveUp, m.ctrl);
    case P::kDown:
      return MoveKey(kMoveDown, m.ctrl);
    case P::kLeft:
      return MoveKey(kMoveLeft, m.ctrl);
    case P::kRight:
      return MoveKey(kMoveRight, m.ctrl);
    case P::kHome:
      return MoveKey(kMoveHome, m.ctrl);
    case P::kEnd:
      return MoveKey(kMoveEnd, m.ctrl);
    case P::kPageUp:
      return MoveKey(kMovePgUp, m.ctrl);
    case P::kPageDown:
      return MoveKey(kMovePgDn, m.ctrl);
    case P::kInsert:
      return MoveKey(kMoveIns, m.ctrl);
    case P::kDelete:
      return MoveKey(kMoveDel, m.ctrl);
    default:
      break;
  }
  if (Within(position, P::kF1, P::kF12)) {
    const int n = static_cast<int>(position) - static_cast<int>(P::kF1) + 1;
    return Extended(FunctionKeyScan(n, m.shift, m.ctrl, m.alt));
  }
  // AltGr is asked first because it can come with Ctrl set; past this test the key would be
  // swallowed or turned into a control code and its character lost. Shift alone also leaves the
  // key to its text.
  if (m.altGr || !(m.ctrl || m.alt)) {
    return kTyped;
  }
  return ControlOrAltKey(press);
}

}  // namespace platform::machine
