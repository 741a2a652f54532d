#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace platform::web {

// A DOM keyboard event as the page reads it.
struct DomKeyEvent {
  std::string_view code;  // the key's place: "KeyA", "Numpad8", "ArrowUp"; may be "" or
                          // "Unidentified"
  std::string_view key;   // what it types ("a", "É", " ") or names ("Enter", "Dead", "Process")
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool altGraph = false;  // getModifierState("AltGraph")
  // getModifierState("NumLock"), where the browser keeps it.
  std::optional<bool> numLock = std::nullopt;
  bool repeat = false;
  bool composing = false;  // isComposing: an input method has the key
};

// What the page does with a keydown beside the keys it gives.
struct DomKeyAnswer {
  // preventDefault(): the programs read the key, so the browser must not act on it too.
  bool suppressDefault = false;
  // Alt+Enter, first press only: the page switches full screen, as the window does.
  bool toggleFullScreen = false;
};

// Turns the page's keydowns into the BIOS keys the window gives for the same keys (both go
// through machine::TranslateKey): characters come from `key`, so layouts, Shift, AltGr and dead
// keys type what they show; the key's place gives Enter, Esc, Backspace, Tab, Ctrl and Alt
// codes, the keypad and the extended keys. Repeats type again, like the PC's typematic.
//
// Where the DOM and the window differ:
// - The keypad follows what `key` says it typed, which has Num Lock and Shift applied already
//   (Windows hides Shift from it, macOS has no Num Lock); the Num Lock state decides only when
//   `key` does not tell.
// - `key` carries Shift, so Ctrl and Alt codes read a shifted symbol back to the US layout's
//   plain one at that place ("@" on Digit2 is Ctrl+2).
// - With Meta (Cmd, the Windows key) held a key is the browser's or the system's: nothing.
// - Keys an input method takes (`Process`, isComposing) give nothing; its text comes with the
//   composition's end, not by keydown.
//
// The browser's own keys. The programs read BIOS codes, and a Ctrl or Alt code only ever
// stands for a key that has its own plain key too (Ctrl+P is 16 as Left, Ctrl+R 18 as Home,
// Alt+D is a blank, Alt+T 20 as Delete, Ctrl+F4 and Alt+F4 type 'a' and 'k'), so the keys
// browsers use are left to the browser: they give the program nothing (it would act on them
// too: Alt+D would drop a block as the address bar took the keys) and are not prevented.
// They are:
// - F5, F11 and F12 with any modifier (reload, full screen, developer tools);
// - Ctrl with a letter but H and M, and Ctrl+Shift with any letter (find, print, save, new
//   and closed tabs and windows, the address bar, history, downloads, developer tools, cut,
//   copy, paste, select all, ...); Ctrl with a digit, also the keypad's (a tab by number,
//   actual size), '-', '=', '+' and the keypad's + and - (zoom); Ctrl+Tab, Ctrl+PageUp and
//   Ctrl+PageDown with or without Shift (the next and last tab), Ctrl+Shift+Delete (clear
//   browsing data) and Ctrl+F4 (close the tab);
// - left Alt with B, D, E, F, H, S, T or V (the address bar, and the menus of Chromium and of
//   Firefox's menu bar), with 1 to 9 (a tab by number), Left, Right and Home (back, forward,
//   the home page), and Alt+F4 (close the window).
// Shift does not matter but for Ctrl+H and Ctrl+M. The programs keep every other key: Ctrl+H
// as Backspace, Ctrl+M as Enter, Ctrl+[ as Esc, as on a PC; Ctrl and Alt with the cursor and
// editing keys; the Ctrl and Alt codes no browser uses (Ctrl+] and Ctrl+\, Alt+Q, Alt+-, ...);
// Alt+Enter for full screen; and every plain key that gives one: arrows, Space, Backspace,
// Tab, the characters and the other F-keys are prevented (no scrolling, going back, focus
// moves or quick find). Keys that give no BIOS key (Meta, Shift alone, dead keys, Ctrl+Space)
// are left to the browser too. The window keeps every key.
class DomKeyTranslator {
 public:
  DomKeyAnswer KeyDown(const DomKeyEvent& event, KeyBuffer& buffer);
  // For every keyup: the translator keeps which Alt is held, as the DOM does not say.
  void KeyUp(const DomKeyEvent& event);
  // The page lost the keyboard: no key is held any more.
  void Reset() { leftAlt_ = rightAlt_ = false; }

 private:
  // Right Alt is AltGr and never makes an Alt code.
  bool leftAlt_ = false;
  bool rightAlt_ = false;
};

}  // namespace platform::web
