#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace platform::machine {

// The PC keyboard's keys by where they are, whatever the layout prints on them. A backend maps
// its own key codes to these; every backend's keys then mean the same to the programs.
enum class KeyPosition : std::uint8_t {
  // clang-format off
  // A key with no place here (Caps Lock, F13, a media key), or one the backend cannot place:
  // only what it types counts.
  kNone,
  // The typing keys. The letters and the digits each run in order.
  kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
  kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
  kDigit0, kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9,
  kMinus, kEquals, kBracketLeft, kBracketRight, kBackslash, kSemicolon, kQuote, kBackquote,
  kComma, kPeriod, kSlash, kSpace,
  kEnter, kEscape, kBackspace, kTab,
  // The grey cursor and editing keys.
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  // The keypad, from here to the end. Its digits run in order, the decimal point after 9.
  kPad0, kPad1, kPad2, kPad3, kPad4, kPad5, kPad6, kPad7, kPad8, kPad9, kPadDecimal,
  kPadDivide, kPadMultiply, kPadSubtract, kPadAdd, kPadEquals, kPadComma, kPadEnter,
  kPadOther,  // a keypad key the PC's has not (00, parentheses, ...): nothing at all
  // clang-format on
};

// Letter `index` (0 for A), digit `d`, function key F`n` (1..12) and keypad digit `d`.
constexpr KeyPosition LetterPosition(int index) {
  return static_cast<KeyPosition>(static_cast<int>(KeyPosition::kA) + index);
}
constexpr KeyPosition DigitPosition(int d) {
  return static_cast<KeyPosition>(static_cast<int>(KeyPosition::kDigit0) + d);
}
constexpr KeyPosition FunctionKeyPosition(int n) {
  return static_cast<KeyPosition>(static_cast<int>(KeyPosition::kF1) + n - 1);
}
constexpr KeyPosition PadDigitPosition(int d) {
  return static_cast<KeyPosition>(static_cast<int>(KeyPosition::kPad0) + d);
}

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;     // left Alt: the Alt codes
  bool altGr = false;   // right Alt, or the layout's AltGr: it types characters, never Alt codes
  bool anyAlt = false;  // either Alt key, for the full-screen switch
  // The keypad's digits type digits with Num Lock on; Shift turns that round, as on the PC.
  bool numLock = false;
};

// A key press: where the key is, what the layout prints on it, what is held.
struct PressedKey {
  KeyPosition position = KeyPosition::kNone;
  // The layout's character on the key without Shift, letters in lower case; 0 when it is not
  // ASCII or there is none.
  char plain = 0;
  // The layout's character on the key is not ASCII, or the layout says nothing of the key: for a
  // letter, '-' or '=' its position says more (a Russian layout's Ctrl+с is Ctrl+C). False, with
  // `plain` 0, for a key the layout made a key of another kind, which has no Ctrl or Alt code.
  bool nonLatin = false;
  KeyModifiers modifiers;
};

// What a key press means to the program.
struct KeyMeaning {
  enum Kind {
    kText,        // no BIOS key of its own: the text it types, if any, is the key
    kKey,         // `stroke`, and any text it types is not
    kTaken,       // nothing, and its text neither
    kFullScreen,  // Alt+Enter: the window's or the page's to switch full screen
  } kind = kText;
  KeyStroke stroke;
};

// The letter 'a'..'z' a key stands for with Ctrl or Alt held, or 0: the layout's letter, or on a
// layout of another script the letter at its place.
int LetterOf(const PressedKey& press);
// The digit '0'..'9' of a key on the number row (by place: AZERTY's row types symbols) or one
// that types a digit, or 0.
int DigitOf(const PressedKey& press);

// The PC's BIOS keys for a key press: Enter, Esc, Backspace and Tab, the cursor and function
// keys with their Shift, Ctrl and Alt codes, the keypad by Num Lock, Ctrl+letter 1..26 and
// Ctrl's other control codes, Alt+letter, digit, '-' and '=' as their scan codes. Characters
// are left to the text the key types, AltGr's with Ctrl included (Windows reports AltGr as Ctrl
// with right Alt).
KeyMeaning TranslateKey(const PressedKey& press);

}  // namespace platform::machine
