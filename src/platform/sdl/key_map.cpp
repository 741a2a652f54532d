/*
 * Turns SDL key presses and typed text into strokes in a KeyBuffer. A press is first reduced to a
 * machine::PressedKey (position, plain character, modifiers), and machine::TranslateKey decides
 * what it means. The press and the text that follows it share one flag, so the result depends on
 * the events arriving in SDL's order: the press first, then its text.
 */
#include "platform/sdl/key_map.h"

#include <cstdint>

#include "platform/machine/cp437.h"
#include "platform/machine/key_translation.h"

namespace platform::sdl {

namespace {

using machine::KeyMeaning;
using machine::KeyPosition;

// Where a key is, by its scancode.
KeyPosition PositionOf(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return machine::LetterPosition(scancode - SDL_SCANCODE_A);
  }
  // SDL numbers the digit keys 1 to 9 and then 0, so 0 can't be reached by this subtraction and
  // stands in the table below; the keypad's 0 does too.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return machine::DigitPosition(scancode - SDL_SCANCODE_1 + 1);
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return machine::FunctionKeyPosition(scancode - SDL_SCANCODE_F1 + 1);
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return machine::PadDigitPosition(scancode - SDL_SCANCODE_KP_1 + 1);
  }
  // The keypad's comma and equals keys have scancodes below this range, so they still reach the
  // table and keep positions of their own.
  if (scancode >= SDL_SCANCODE_KP_00 && scancode <= SDL_SCANCODE_KP_HEXADECIMAL) {
    return KeyPosition::kPadOther;
  }
  struct Place {
    SDL_Scancode scancode;
    KeyPosition position;
  };
  static constexpr Place kPlaces[] = {
      {SDL_SCANCODE_0, KeyPosition::kDigit0},
      {SDL_SCANCODE_MINUS, KeyPosition::kMinus},
      {SDL_SCANCODE_EQUALS, KeyPosition::kEquals},
      {SDL_SCANCODE_LEFTBRACKET, KeyPosition::kBracketLeft},
      {SDL_SCANCODE_RIGHTBRACKET, KeyPosition::kBracketRight},
      {SDL_SCANCODE_BACKSLASH, KeyPosition::kBackslash},
      {SDL_SCANCODE_SEMICOLON, KeyPosition::kSemicolon},
      {SDL_SCANCODE_APOSTROPHE, KeyPosition::kQuote},
      {SDL_SCANCODE_GRAVE, KeyPosition::kBackquote},
      {SDL_SCANCODE_COMMA, KeyPosition::kComma},
      {SDL_SCANCODE_PERIOD, KeyPosition::kPeriod},
      {SDL_SCANCODE_SLASH, KeyPosition::kSlash},
      {SDL_SCANCODE_SPACE, KeyPosition::kSpace},
      {SDL_SCANCODE_RETURN, KeyPosition::kEnter},
      {SDL_SCANCODE_RETURN2, KeyPosition::kEnter},
      {SDL_SCANCODE_ESCAPE, KeyPosition::kEscape},
      {SDL_SCANCODE_BACKSPACE, KeyPosition::kBackspace},
      {SDL_SCANCODE_TAB, KeyPosition::kTab},
      {SDL_SCANCODE_UP, KeyPosition::kUp},
      {SDL_SCANCODE_DOWN, KeyPosition::kDown},
      {SDL_SCANCODE_LEFT, KeyPosition::kLeft},
      {SDL_SCANCODE_RIGHT, KeyPosition::kRight},
      {SDL_SCANCODE_HOME, KeyPosition::kHome},
      {SDL_SCANCODE_END, KeyPosition::kEnd},
      {SDL_SCANCODE_PAGEUP, KeyPosition::kPageUp},
      {SDL_SCANCODE_PAGEDOWN, KeyPosition::kPageDown},
      {SDL_SCANCODE_INSERT, KeyPosition::kInsert},
      {SDL_SCANCODE_DELETE, KeyPosition::kDelete},
      {SDL_SCANCODE_KP_0, KeyPosition::kPad0},
      {SDL_SCANCODE_KP_PERIOD, KeyPosition::kPadDecimal},
      {SDL_SCANCODE_KP_DIVIDE, KeyPosition::kPadDivide},
      {SDL_SCANCODE_KP_MULTIPLY, KeyPosition::kPadMultiply},
      {SDL_SCANCODE_KP_MINUS, KeyPosition::kPadSubtract},
      {SDL_SCANCODE_KP_PLUS, KeyPosition::kPadAdd},
      {SDL_SCANCODE_KP_EQUALS, KeyPosition::kPadEquals},
      {SDL_SCANCODE_KP_COMMA, KeyPosition::kPadComma},
      {SDL_SCANCODE_KP_ENTER, KeyPosition::kPadEnter},
  };
  for (const Place& place : kPlaces) {
    if (place.scancode == scancode) {
      return place.position;
    }
  }
  return KeyPosition::kNone;
}

// A keycode that is a character of a non-Latin layout (or none at all), where the key's
// position says more than its character.
bool NonLatin(SDL_Keycode sym) {
  // Keys without a character, such as F1, have SDLK_SCANCODE_MASK set in their keycode and must
  // not count here, though they too are above 127. Cyrillic ф (1092) counts, and so does é (233).
  return sym == SDLK_UNKNOWN || (sym > 127 && (sym & SDLK_SCANCODE_MASK) == 0);
}

machine::PressedKey PressOf(const SDL_Keysym& key) {
  // Key codes of characters are the characters themselves, letters in lower case.
  const bool ascii = key.sym > 0 && key.sym < 128;
  // Right Alt sets altGr and anyAlt but not alt, while left Alt sets alt and anyAlt. With Shift+A,
  // plain is still 'a' and shift carries the difference.
  return {.position = PositionOf(key.scancode),
          .plain = ascii ? static_cast<char>(key.sym) : '\0',
          .nonLatin = NonLatin(key.sym),
          .modifiers = {.shift = (key.mod & KMOD_SHIFT) != 0,
                        .ctrl = (key.mod & KMOD_CTRL) != 0,
                        .alt = (key.mod & KMOD_LALT) != 0,
                        .altGr = (key.mod & (KMOD_RALT | KMOD_MODE)) != 0,
                        .anyAlt = (key.mod & KMOD_ALT) != 0,
                        .numLock = (key.mod & KMOD_NUM) != 0}};
}

}  // namespace

bool SdlKeyTranslator::KeyDown(const SDL_Keysym& key, KeyBuffer& buffer) {
  const KeyMeaning meaning = machine::TranslateKey(PressOf(key));
  // Set afresh at every press, so a dropped text can't silence the next key. Any meaning but kText
  // drops the text, even one that pushes no stroke.
  dropText_ = meaning.kind != KeyMeaning::kText;
  if (meaning.kind == KeyMeaning::kKey) {
    buffer.Push(meaning.stroke);
  }
  return meaning.kind == KeyMeaning::kFullScreen;
}

void SdlKeyTranslator::TextInput(std::string_view utf8, KeyBuffer& buffer) {
  if (dropText_) {
    return;
  }
  // One event can carry several characters; each code becomes its own stroke, in the order of the
  // text.
  for (std::uint8_t code : machine::Utf8ToCp437(utf8)) {
    buffer.Push(KeyStroke::Char(code));
  }
}

}  // namespace platform::sdl
