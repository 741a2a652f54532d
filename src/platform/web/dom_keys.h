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
// The programs read every BIOS key (pages wait for any key, the name entry types codes 32..128,
// Ctrl+N..T and Alt+Q, W, E, R, T give the codes of the cursor and editing keys, picedit takes
// F3 as "="), so every key that gives one suppresses the browser's own action: arrows, Space,
// Backspace, Tab and the characters (no scrolling, going back, focus moves or quick find), Ctrl
// and Alt codes, F-keys. F5, F11 and F12 with any modifier stay the browser's (reload, full
// screen, developer tools): no program gives their codes a use of their own (F5 and its forms
// type "?", "X", "b" or "l" in the name entry, as those keys do), and any other key turns a
// page. Keys that give no BIOS key (Ctrl+1, Meta, Shift alone, dead keys) are left to the
// browser.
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
