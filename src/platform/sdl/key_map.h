#pragma once

#include <SDL.h>

#include <string_view>

#include "platform/keyboard.h"

namespace platform::sdl {

// Turns the window's key events into BIOS keys. Printable characters come from text input,
// so keyboard layouts, Shift and AltGr type what they show; key presses give the rest: Enter,
// Esc, Backspace, Tab, Ctrl and Alt codes, the keypad and the extended keys.
//
// Right Alt is AltGr and never makes an Alt code. A key press that gives a BIOS key (or is
// taken whole, like Alt+Enter) also stops the text SDL sends after it, up to the next press.
class SdlKeyTranslator {
 public:
  // For every SDL_KEYDOWN, repeats included. Answers true for Alt+Enter, which the window takes
  // to switch full screen; nothing reaches the buffer then.
  bool KeyDown(const SDL_Keysym& key, KeyBuffer& buffer);
  // For every SDL_TEXTINPUT.
  void TextInput(std::string_view utf8, KeyBuffer& buffer);

 private:
  bool dropText_ = false;
};

}  // namespace platform::sdl
