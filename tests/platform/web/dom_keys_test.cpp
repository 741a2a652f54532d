/*
 * Runs key presses through the web page's translator and checks the strokes that land in a
 * KeyBuffer, whether the page asks for full screen and whether it prevents the browser's own
 * action. The first half builds tables of physical keys, crosses them with modifiers and Num Lock,
 * and requires the page to match what the SDL translator gives for the same press. Combinations
 * that belong to the browser are listed by name and must give the program nothing. The second half
 * has no window to compare with, so its tables spell out the expected strokes or answers. A
 * translator remembers earlier presses, so cases start with a new one and feed it their events in
 * order.
 */
#include "platform/web/dom_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdl/key_map.h"
#include "strokes.h"

namespace {

using platform::KeyBuffer;
using platform::sdl::SdlKeyTranslator;
using platform::web::DomKeyAnswer;
using platform::web::DomKeyEvent;
using platform::web::DomKeyTranslator;
using namespace keys_testing;

// ---- The same keys on the page and in the window ----

// A key as both see it. `typed` is what it types (the DOM's `key` and the window's text),
// plain and with Shift; `named` is the DOM's name for a key that types nothing, and for the
// keypad's digits what they name with Num Lock off.
struct PhysicalKey {
  // The text fields are views, so the strings behind them must outlive the table. Literals do;
  // strings built at run time need static storage, as in MainKeys and NamedKeys.
  std::string_view code;
  SDL_Scancode scancode;
  // The key's unshifted value on the layout, which stays the same when Shift is held: the A key
  // has SDLK_a both for "a" and for "A".
  SDL_Keycode sym;
  std::string_view typed;
  std::string_view typedShifted;
  // Empty means the key types in every state. If `typed` is empty instead, the key never types.
  // With both filled, Num Lock and Shift choose between them.
  std::string_view named;
};

// Modifiers as each reports them. The page's right Alt comes as Alt after an AltRight press.
struct Held {
  // The prefix of the combination's name, ending in "+". ExpectSameAsWindow joins it to the key's
  // code and looks the result up in BrowsersKeys, so the spelling and the order of modifiers must
  // agree there: "Ctrl+Shift+", not "Shift+Ctrl+".
  const char* name;
  // The first four go straight into the DOM event. rightAlt does not: it makes InWindow and InPage
  // press the right Alt key before the key under test.
  bool shift, ctrl, alt, altGraph, rightAlt;
  // Leaves out Num Lock, which ExpectSameAsWindow adds for half of its runs.
  int sdlMod;
};
// AltGr appears in three forms because systems report it differently: as a modifier of its own, as
// Ctrl and Alt together with it, or as a plain Alt known only by the press of the right key.
constexpr Held kHelds[] = {
    {"", false, false, false, false, false, KMOD_NONE},
    {"Shift+", true, false, false, false, false, KMOD_LSHIFT},
    {"Ctrl+", false, true, false, false, false, KMOD_LCTRL},
    {"Ctrl+Shift+", true, true, false, false, false, KMOD_LCTRL | KMOD_LSHIFT},
    {"Alt+", false, false, true, false, false, KMOD_LALT},
    {"Alt+Shift+", true, false, true, false, false, KMOD_LALT | KMOD_LSHIFT},
    {"Alt+Ctrl+", false, true, true, false, false, KMOD_LALT | KMOD_LCTRL},
    {"AltGr+", false, false, false, true, false, KMOD_MODE},
    {"Shift+AltGr+", true, false, false, true, false, KMOD_MODE | KMOD_LSHIFT},
    // Windows: AltGr is Ctrl and Alt.
    {"Ctrl+Alt+AltGr+", false, true, true, true, false, KMOD_LCTRL | KMOD_RALT},
    {"right Alt+", false, false, true, false, true, KMOD_RALT},
};

// Gives the 26 letters and 22 other typing keys of a US layout. All have an empty `named`, so
// ExpectSameAsWindow treats them as typing whatever Num Lock says.
std::vector<PhysicalKey> MainKeys() {
  std::vector<PhysicalKey> keys;
  // Static because the returned keys hold views of these strings; a local array would leave them
  // dangling once the function returns.
  static const std::string kLetters[26][2] = {
      {"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}, {"f", "F"}, {"g", "G"},
      {"h", "H"}, {"i", "I"}, {"j", "J"}, {"k", "K"}, {"l", "L"}, {"m", "M"}, {"n", "N"},
      {"o", "O"}, {"p", "P"}, {"q", "Q"}, {"r", "R"}, {"s", "S"}, {"t", "T"}, {"u", "U"},
      {"v", "V"}, {"w", "W"}, {"x", "X"}, {"y", "Y"}, {"z", "Z"}};
  // Static for the same reason as the letters: `code` is a view of the string.
  static const std::string kCodes[26] = {"KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG",
                                         "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN",
                                         "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU",
                                         "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
  for (int i = 0; i < 26; ++i) {
    // SDL numbers the letter scancodes in alphabetical order, and its letter key codes are the
    // lower-case ASCII values, so one index serves both. For i = 7 this gives "KeyH",
    // SDL_SCANCODE_H and 'h'.
    keys.push_back({kCodes[i], static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), SDLK_a + i,
                    kLetters[i][0], kLetters[i][1], ""});
  }
  static const PhysicalKey kUs[] = {
      {"Digit1", SDL_SCANCODE_1, SDLK_1, "1", "!", ""},
      {"Digit2", SDL_SCANCODE_2, SDLK_2, "2", "@", ""},
      {"Digit3", SDL_SCANCODE_3, SDLK_3, "3", "#", ""},
      {"Digit4", SDL_SCANCODE_4, SDLK_4, "4", "$", ""},
      {"Digit5", SDL_SCANCODE_5, SDLK_5, "5", "%", ""},
      {"Digit6", SDL_SCANCODE_6, SDLK_6, "6", "^", ""},
      {"Digit7", SDL_SCANCODE_7, SDLK_7, "7", "&", ""},
      {"Digit8", SDL_SCANCODE_8, SDLK_8, "8", "*", ""},
      {"Digit9", SDL_SCANCODE_9, SDLK_9, "9", "(", ""},
      {"Digit0", SDL_SCANCODE_0, SDLK_0, "0", ")", ""},
      {"Minus", SDL_SCANCODE_MINUS, SDLK_MINUS, "-", "_", ""},
      {"Equal", SDL_SCANCODE_EQUALS, SDLK_EQUALS, "=", "+", ""},
      {"BracketLeft", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, "[", "{", ""},
      {"BracketRight", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, "]", "}", ""},
      {"Backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, "\\", "|", ""},
      {"Semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, ";", ":", ""},
      {"Quote", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, "'", "\"", ""},
      {"Backquote", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, "`", "~", ""},
      {"Comma", SDL_SCANCODE_COMMA, SDLK_COMMA, ",", "<", ""},
      {"Period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, ".", ">", ""},
      {"Slash", SDL_SCANCODE_SLASH, SDLK_SLASH, "/", "?", ""},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, " ", " ", ""},
  };
  keys.insert(keys.end(), std::begin(kUs), std::end(kUs));
  return keys;
}

// Gives keys that type no text: both typed fields are empty, so the page gets the key's name and
// the window gets no text event. The last rows of the table are keys for which the program should
// receive nothing from either side.
std::vector<PhysicalKey> NamedKeys() {
  std::vector<PhysicalKey> keys = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, "", "", "Enter"},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "", "", "Escape"},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "", "", "Backspace"},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, "", "", "Tab"},
      {"ArrowUp", SDL_SCANCODE_UP, SDLK_UP, "", "", "ArrowUp"},
      {"ArrowDown", SDL_SCANCODE_DOWN, SDLK_DOWN, "", "", "ArrowDown"},
      {"ArrowLeft", SDL_SCANCODE_LEFT, SDLK_LEFT, "", "", "ArrowLeft"},
      {"ArrowRight", SDL_SCANCODE_RIGHT, SDLK_RIGHT, "", "", "ArrowRight"},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, "", "", "Home"},
      {"End", SDL_SCANCODE_END, SDLK_END, "", "", "End"},
      {"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, "", "", "PageUp"},
      {"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, "", "", "PageDown"},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, "", "", "Insert"},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, "", "", "Delete"},
      // No BIOS key.
      {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, "", "", "CapsLock"},
      {"ContextMenu", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, "", "", "ContextMenu"},
      {"F13", SDL_SCANCODE_F13, SDLK_F13, "", "", "F13"},
  };
  // Static because each string is viewed twice in the returned keys, as the code and as the DOM's
  // name.
  static const std::string kF[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                     "F7", "F8", "F9", "F10", "F11", "F12"};
  // F1 to F12 are consecutive in SDL's scancodes and key codes. F13 does not follow F12 there, so
  // it has its own row above instead of a longer loop.
  for (int i = 0; i < 12; ++i) {
    keys.push_back(
        {kF[i], static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), SDLK_F1 + i, "", "", kF[i]});
  }
  return keys;
}

// Digits type with Num Lock on and name a key with it off (Shift turns it round); the
// operators always type; Enter never does.
std::vector<PhysicalKey> KeypadKeys() {
  // Shift does not change the character a keypad key types, so both typed columns are equal; it
  // changes whether a digit key types at all. The operators leave the name empty and Enter leaves
  // the text empty, which is how they escape the Num Lock rule.
  return {
      {"Numpad0", SDL_SCANCODE_KP_0, SDLK_KP_0, "0", "0", "Insert"},
      {"Numpad1", SDL_SCANCODE_KP_1, SDLK_KP_1, "1", "1", "End"},
      {"Numpad2", SDL_SCANCODE_KP_2, SDLK_KP_2, "2", "2", "ArrowDown"},
      {"Numpad3", SDL_SCANCODE_KP_3, SDLK_KP_3, "3", "3", "PageDown"},
      {"Numpad4", SDL_SCANCODE_KP_4, SDLK_KP_4, "4", "4", "ArrowLeft"},
      {"Numpad5", SDL_SCANCODE_KP_5, SDLK_KP_5, "5", "5", "Clear"},
      {"Numpad6", SDL_SCANCODE_KP_6, SDLK_KP_6, "6", "6", "ArrowRight"},
      {"Numpad7", SDL_SCANCODE_KP_7, SDLK_KP_7, "7", "7", "Home"},
      {"Numpad8", SDL_SCANCODE_KP_8, SDLK_KP_8, "8", "8", "ArrowUp"},
      {"Numpad9", SDL_SCANCODE_KP_9, SDLK_KP_9, "9", "9", "PageUp"},
      {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, ".", ".", "Delete"},
      {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, "/", "/", ""},
      {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, "*", "*", ""},
      {"NumpadSubtract", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "-", "-", ""},
      {"NumpadAdd", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, "+", "+", ""},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, "", "", "Enter"},
  };
}

// Builds the keysym of an SDL key event. Fields not set here are zero, and the modifiers come in
// as int because combining KMOD flags with | gives one.
SDL_Keysym Sym(SDL_Scancode scancode, SDL_Keycode sym, int mod) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = static_cast<Uint16>(mod);
  return key;
}

// What one press led to, from either side. InPage fills it by position, so the order of the fields
// matters. InWindow leaves `suppress` false, so that field must not be compared between the two.
struct Outcome {
  Strokes strokes;
  bool fullScreen = false;
  bool suppress = false;  // the page's only
};

// The window: the key press, then the text it types, as SDL sends them.
Outcome InWindow(const SDL_Keysym& key, std::string_view text, bool rightAltFirst) {
  // A new translator and buffer for each press, so that no held Alt or unread stroke of one
  // combination reaches the next.
  SdlKeyTranslator translator;
  KeyBuffer buffer;
  // The buffer is not drained after this press, so any stroke that right Alt gave by itself would
  // show up in the outcome.
  if (rightAltFirst) {
    translator.KeyDown(Sym(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), buffer);
  }
  Outcome outcome;
  outcome.fullScreen = translator.KeyDown(key, buffer);
  // Without text there is no text event, as for a named key or a keypad digit that acts as an
  // arrow.
  if (!text.empty()) {
    translator.TextInput(text, buffer);
  }
  // Drained after both events, so a key that gave a stroke on the press and another on its text
  // would show two.
  outcome.strokes = Drain(buffer);
  return outcome;
}

// The page: the keydown.
Outcome InPage(const DomKeyEvent& event, bool rightAltFirst) {
  DomKeyTranslator translator;
  KeyBuffer buffer;
  if (rightAltFirst) {
    // A later event says only that some Alt is down, not which one. The translator has to see this
    // press to take the Alt of the next key as the right one.
    translator.KeyDown({.code = "AltRight", .key = "Alt", .alt = true}, buffer);
  }
  DomKeyAnswer answer = translator.KeyDown(event, buffer);
  return {Drain(buffer), answer.toggleFullScreen, answer.suppressDefault};
}

// The keys the page leaves to the browser, among the keys and modifiers gone through here, by
// the names they are given (modifiers, the key's place, on the keypad Num Lock): the window
// gives them to the program, the page gives nothing and does not prevent them.
std::set<std::string> BrowsersKeys() {
  std::set<std::string> keys;
  // Takes the modifiers without the closing "+", and adds both forms: "Alt" with "KeyB" gives
  // "Alt+KeyB" and "Alt+Shift+KeyB".
  const auto withOrWithoutShift = [&](const std::string& held, const std::string& key) {
    keys.insert(held + "+" + key);
    keys.insert(held + "+Shift+" + key);
  };
  // Ctrl+Shift goes to the browser with all 26 letters, plain Ctrl with 24 of them. Ctrl+H and
  // Ctrl+M stay with the program, as the table of prevented keys below also expects.
  for (char c = 'A'; c <= 'Z'; ++c) {
    const std::string key = std::string("Key") + c;
    keys.insert("Ctrl+Shift+" + key);
    if (c != 'H' && c != 'M') {
      keys.insert("Ctrl+" + key);
    }
    // These eight letters belong to the browser with Alt. The others, such as Alt+X, are missing
    // from the set and so are compared with the window.
    if (std::string_view("BDEFHSTV").find(c) != std::string_view::npos) {
      withOrWithoutShift("Alt", key);
    }
  }
  for (char d = '0'; d <= '9'; ++d) {
    withOrWithoutShift("Ctrl", std::string("Digit") + d);
    // Alt+0 stays with the program, unlike Alt+1 to Alt+9.
    if (d != '0') {
      withOrWithoutShift("Alt", std::string("Digit") + d);
    }
    // The keypad's digits where they type one.
    keys.insert(std::string("Ctrl+Numpad") + d + " Num Lock on");
    // Shift turns Num Lock round, so a digit is typed with Num Lock on and no Shift, or off and
    // Shift. In the other two states the key is an arrow or the like, and Ctrl with it is compared
    // with the window.
    keys.insert(std::string("Ctrl+Shift+Numpad") + d + " Num Lock off");
  }
  for (const char* key : {"Minus", "Equal", "Tab", "PageUp", "PageDown", "F4"}) {
    withOrWithoutShift("Ctrl", key);
  }
  for (const char* key : {"NumpadAdd", "NumpadSubtract"}) {
    // The keypad's plus and minus type in both states of Num Lock, so both names go in. The suffix
    // must match the one ExpectSameAsWindow adds for the keypad.
    for (const char* numLock : {" Num Lock on", " Num Lock off"}) {
      withOrWithoutShift("Ctrl", std::string(key) + numLock);
    }
  }
  // Only with Shift: plain Ctrl+Delete is compared with the window. Names go by place, so the
  // Delete on the keypad, which is called NumpadDecimal, is not covered by this entry.
  keys.insert("Ctrl+Shift+Delete");
  for (const char* key : {"ArrowLeft", "ArrowRight", "Home", "F4"}) {
    withOrWithoutShift("Alt", key);
  }
  // These three are the browser's under each of the modifiers in the table, including none, whose
  // name is empty and gives just "F5".
  for (const Held& held : kHelds) {
    for (const char* key : {"F5", "F11", "F12"}) {
      keys.insert(std::string(held.name) + key);
    }
  }
  return keys;
}

// Tries each key under 11 sets of modifiers and both states of Num Lock, 22 presses a key.
// `keypad` puts the Num Lock state into the name; for other keys both states share one name, and
// so one answer to whether the browser owns it.
void ExpectSameAsWindow(const std::vector<PhysicalKey>& keys, bool keypad) {
  const std::set<std::string> browsers = BrowsersKeys();
  for (const PhysicalKey& key : keys) {
    for (const Held& held : kHelds) {
      for (bool numLock : {false, true}) {
        // True when the key types any character, not just a digit. Numpad8 with Num Lock on types
        // "8"; with Shift as well the two are equal and it is ArrowUp; with Num Lock off and Shift
        // it types "8" again. An empty `named` makes it true at once, and an empty `typed` makes
        // it false.
        bool typesDigit = key.named.empty() || (!key.typed.empty() && numLock != held.shift);
        std::string_view typed = held.shift ? key.typedShifted : key.typed;
        std::string_view domKey = typesDigit ? typed : key.named;
        // Num Lock is given even when off, because leaving it out means unknown, which the
        // translator may treat differently. Designated initialisers must follow the order in which
        // DomKeyEvent declares its members.
        DomKeyEvent event{.code = key.code,
                          .key = domKey,
                          .shift = held.shift,
                          .ctrl = held.ctrl,
                          .alt = held.alt,
                          .altGraph = held.altGraph,
                          .numLock = numLock};
        int mod = held.sdlMod | (numLock ? KMOD_NUM : 0);
        // The text goes to the window with Ctrl or Alt held too, so the outcome includes what the
        // SDL translator does with text that follows such a press.
        std::string_view text = typesDigit ? typed : "";
        Outcome window = InWindow(Sym(key.scancode, key.sym, mod), text, held.rightAlt);
        Outcome page = InPage(event, held.rightAlt);
        std::string name = std::string(held.name) + std::string(key.code) +
                           (keypad ? (numLock ? " Num Lock on" : " Num Lock off") : "");
        // The comparison has to be skipped here, since the window does pass these keys to the
        // program. The page must give no stroke, not prevent the key and not switch to full
        // screen.
        if (browsers.contains(name)) {
          EXPECT_EQ(page.strokes, Strokes{}) << name << ": page " << Show(page.strokes);
          EXPECT_FALSE(page.suppress) << name;
          EXPECT_FALSE(page.fullScreen) << name;
          continue;
        }
        EXPECT_EQ(page.strokes, window.strokes)
            << name << ": page " << Show(page.strokes) << "window " << Show(window.strokes);
        // Matters for Alt+Enter, which gives no stroke: comparing strokes alone would not notice
        // if one side failed to ask for full screen.
        EXPECT_EQ(page.fullScreen, window.fullScreen) << name;
      }
    }
  }
}

// Covers 48 keys in 22 states each. Num Lock is varied as well, though it must make no difference
// to these keys.
TEST(DomKeysAsWindow, TypingKeys) {
  ExpectSameAsWindow(MainKeys(), false);
}

// Covers 29 keys, among them F5, F11 and F12, which are the browser's in all 22 states.
TEST(DomKeysAsWindow, EditingMovementAndFunctionKeys) {
  ExpectSameAsWindow(NamedKeys(), false);
}

// The only run with Num Lock in the names, since here the same key and modifiers can belong to the
// browser in one state and to the program in the other.
TEST(DomKeysAsWindow, Keypad) {
  ExpectSameAsWindow(KeypadKeys(), true);
}

// Other layouts: what the key types differs from its place.
TEST(DomKeysAsWindow, OtherLayouts) {
  // `event` and `key` describe one press as each side reports it, and `text` is what the window
  // receives after it.
  struct Case {
    const char* name;
    DomKeyEvent event;
    SDL_Keysym key;
    std::string_view text;
  };
  // The code and scancode give the key's place, the key and keysym what the layout has there, as a
  // Unicode value: the Russian "р" is U+0440, not a Latin letter. The rows must be keys the page
  // gives to the program, because nothing here allows for the browser's. Ctrl with the Russian "с"
  // therefore stands in a later test.
  const Case kCases[] = {
      {"AZERTY Ctrl+m (at ;)",
       {.code = "Semicolon", .key = "m", .ctrl = true},
       Sym(SDL_SCANCODE_SEMICOLON, SDLK_m, KMOD_LCTRL),
       "m"},
      {"AZERTY Alt+a (at Q)",
       {.code = "KeyQ", .key = "a", .alt = true},
       Sym(SDL_SCANCODE_Q, SDLK_a, KMOD_LALT),
       "a"},
      {"AZERTY Alt+à (at 0)",
       {.code = "Digit0", .key = "à", .alt = true},
       Sym(SDL_SCANCODE_0, 0xE0, KMOD_LALT),
       "à"},
      {"AZERTY é (at 2)", {.code = "Digit2", .key = "é"}, Sym(SDL_SCANCODE_2, 0xE9, 0), "é"},
      {"Russian Ctrl+р (at H)",
       {.code = "KeyH", .key = "р", .ctrl = true},
       Sym(SDL_SCANCODE_H, 0x0440, KMOD_LCTRL),
       "р"},
      {"Russian Alt+ф (at A)",
       {.code = "KeyA", .key = "ф", .alt = true},
       Sym(SDL_SCANCODE_A, 0x0444, KMOD_LALT),
       "ф"},
      {"Russian ф", {.code = "KeyA", .key = "ф"}, Sym(SDL_SCANCODE_A, 0x0444, 0), "ф"},
      {"German Ctrl+ü (at [)",
       {.code = "BracketLeft", .key = "ü", .ctrl = true},
       Sym(SDL_SCANCODE_LEFTBRACKET, 0xFC, KMOD_LCTRL),
       "ü"},
      {"German Alt+ß (at -)",
       {.code = "Minus", .key = "ß", .alt = true},
       Sym(SDL_SCANCODE_MINUS, 0xDF, KMOD_LALT),
       "ß"},
      {"Thai Alt+ข (at -)",
       {.code = "Minus", .key = "ข", .alt = true},
       Sym(SDL_SCANCODE_MINUS, 0x0E02, KMOD_LALT),
       "ข"},
      {"Thai Alt+ช (at =)",
       {.code = "Equal", .key = "ช", .alt = true},
       Sym(SDL_SCANCODE_EQUALS, 0x0E0A, KMOD_LALT),
       "ช"},
      {"Thai ช", {.code = "Equal", .key = "ช"}, Sym(SDL_SCANCODE_EQUALS, 0x0E0A, 0), "ช"},
      {"German AltGr+q types @",
       {.code = "KeyQ", .key = "@", .altGraph = true},
       Sym(SDL_SCANCODE_Q, SDLK_q, KMOD_MODE),
       "@"},
      {"German Ö",
       {.code = "Semicolon", .key = "Ö", .shift = true},
       Sym(SDL_SCANCODE_SEMICOLON, 0xF6, KMOD_LSHIFT),
       "Ö"},
  };
  for (const Case& c : kCases) {
    // No right Alt press is needed, as the one AltGr row carries it as a modifier on both sides.
    Outcome window = InWindow(c.key, c.text, false);
    Outcome page = InPage(c.event, false);
    EXPECT_EQ(page.strokes, window.strokes)
        << c.name << ": page " << Show(page.strokes) << "window " << Show(window.strokes);
  }
}

// A layout's character that is no ASCII one says nothing of a Ctrl or Alt code: the key's place
// gives it, as Alt+- and Alt+= for the two keys right of the number row.
TEST(DomKeys, MinusAndEqualOfANonLatinLayoutGiveTheirAltCodesByPlace) {
  struct Case {
    const char* name;
    DomKeyEvent event;
    Strokes strokes;
  };
  // The expected strokes are written out instead of taken from the window, so a mistake made alike
  // in both translators would still be found. In code page 437 "ß" is 225, while the Thai letter
  // has no place there and gives nothing.
  const Case kCases[] = {
      {"Thai Alt+ข (at -)", {.code = "Minus", .key = "ข", .alt = true}, {X(scan::kAltMinus)}},
      {"Thai Alt+ช (at =)", {.code = "Equal", .key = "ช", .alt = true}, {X(scan::kAltEquals)}},
      {"German Alt+ß (at -)", {.code = "Minus", .key = "ß", .alt = true}, {X(scan::kAltMinus)}},
      // Without Alt the key types what it shows, where code page 437 has it.
      {"Thai ข (at -)", {.code = "Minus", .key = "ข"}, {}},
      {"German ß (at -)", {.code = "Minus", .key = "ß"}, {C(225)}},
  };
  for (const Case& c : kCases) {
    const Strokes got = InPage(c.event, false).strokes;
    EXPECT_EQ(got, c.strokes) << c.name << ": got " << Show(got);
  }
}

// ---- Keys only the page has ----

struct PageCase {
  const char* name;
  // Keydowns in order, all sent to one translator, so that an earlier one can affect a later one.
  std::vector<DomKeyEvent> events;
  // The strokes of the whole sequence together, not of its last event. An empty list requires that
  // nothing came at all.
  Strokes strokes;
};

// Sends only presses and ignores the translator's answers. Cases that need a key release, a reset
// or a check of prevented keys have loops of their own.
void ExpectPageStrokes(const std::vector<PageCase>& cases) {
  for (const PageCase& c : cases) {
    DomKeyTranslator translator;
    KeyBuffer buffer;
    for (const DomKeyEvent& e : c.events) {
      translator.KeyDown(e, buffer);
    }
    Strokes got = Drain(buffer);
    EXPECT_EQ(got, c.strokes) << c.name << ": got " << Show(got);
  }
}

TEST(DomKeys, DeadKeysInputMethodsAndComposedText) {
  const DomKeyEvent kDead{.code = "Quote", .key = "Dead"};
  // A key value longer than one character may be a name or text: "Process" and "Dead" must give
  // nothing, while "ch" and "`x" type both characters. Accented letters arrive as their code page
  // 437 values, "é" as 130, "É" as 144 and "ñ" as 164; characters outside that page are dropped.
  ExpectPageStrokes({
      {"dead key alone", {kDead}, {}},
      {"dead key, then e composed", {kDead, {.code = "KeyE", .key = "é"}}, {C(130)}},
      {"dead key, then Shift+e", {kDead, {.code = "KeyE", .key = "É", .shift = true}}, {C(144)}},
      {"dead key that does not compose types both",
       {{.code = "KeyX", .key = "`x"}},
       {C('`'), C('x')}},
      {"a key that types two letters", {{.code = "KeyC", .key = "ch"}}, {C('c'), C('h')}},
      {"Unidentified", {{.code = "KeyQ", .key = "Unidentified"}}, {}},
      {"no key at all", {{.code = "KeyQ", .key = ""}}, {}},
      {"Process during an input method", {{.code = "KeyA", .key = "Process"}}, {}},
      {"a key while composing", {{.code = "KeyA", .key = "a", .composing = true}}, {}},
      {"Down while composing (picks a candidate)",
       {{.code = "ArrowDown", .key = "ArrowDown", .composing = true}},
       {}},
      {"a character code page 437 lacks", {{.code = "KeyE", .key = "€", .altGraph = true}}, {}},
      {"a character outside the BMP", {{.code = "KeyA", .key = "😀"}}, {}},
      {"ñ", {{.code = "Semicolon", .key = "ñ"}}, {C(164)}},
      {"Shift alone", {{.code = "ShiftLeft", .key = "Shift", .shift = true}}, {}},
      {"Num Lock", {{.code = "NumLock", .key = "NumLock"}}, {}},
      {"media key", {{.code = "AudioVolumeUp", .key = "AudioVolumeUp"}}, {}},
      {"Meta+r", {{.code = "KeyR", .key = "r", .meta = true}}, {}},
      {"Meta+Left", {{.code = "ArrowLeft", .key = "ArrowLeft", .meta = true}}, {}},
  });
}

TEST(DomKeys, PlaceFromTheKeyWhenTheBrowserGivesNone) {
  // An empty code and "Unidentified" both mean that the place is unknown, so the key's name or
  // letter has to serve. Ctrl+h still gives 8, from the letter itself. Ctrl with the Russian "р"
  // gives nothing, having neither an ASCII letter nor a place.
  ExpectPageStrokes({
      {"Up without a code", {{.code = "", .key = "ArrowUp"}}, {X(scan::kUp)}},
      {"Enter with code Unidentified", {{.code = "Unidentified", .key = "Enter"}}, {C(13)}},
      {"F1 without a code", {{.code = "", .key = "F1"}}, {X(scan::kF1)}},
      {"Ctrl+Home without a code",
       {{.code = "", .key = "Home", .ctrl = true}},
       {X(scan::kCtrlHome)}},
      {"a without a code", {{.code = "", .key = "a"}}, {C('a')}},
      {"Ctrl+h without a code", {{.code = "", .key = "h", .ctrl = true}}, {C(8)}},
      {"Ctrl+р without a code (no place to read)", {{.code = "", .key = "р", .ctrl = true}}, {}},
  });
}

TEST(DomKeys, KeypadFollowsWhatItTyped) {
  // The key value comes first: "ArrowUp" gives Up even with Num Lock reported on. If it says
  // nothing, Num Lock and Shift decide, and an unknown Num Lock counts as on, so Numpad8 gives '8'
  // when the state is missing but Up when it is explicitly off.
  ExpectPageStrokes({
      // macOS: no Num Lock, the keypad types digits.
      {"8, Num Lock unknown", {{.code = "Numpad8", .key = "8"}}, {C('8')}},
      // Windows hides Shift from the key it turned round.
      {"Up from a Shift that Windows hid",
       {{.code = "Numpad8", .key = "ArrowUp", .numLock = true}},
       {X(scan::kUp)}},
      {"Ctrl+Left from the keypad",
       {{.code = "Numpad4", .key = "ArrowLeft", .ctrl = true}},
       {X(scan::kCtrlLeft)}},
      {"5 as Clear", {{.code = "Numpad5", .key = "Clear"}}, {}},
      {"German decimal comma types '.'",
       {{.code = "NumpadDecimal", .key = ",", .numLock = true}},
       {C('.')}},
      // When the key does not tell, Num Lock and Shift decide.
      {"Unidentified, Num Lock on",
       {{.code = "Numpad8", .key = "Unidentified", .numLock = true}},
       {C('8')}},
      {"Unidentified, Num Lock off",
       {{.code = "Numpad8", .key = "Unidentified", .numLock = false}},
       {X(scan::kUp)}},
      {"Unidentified, Num Lock unknown", {{.code = "Numpad8", .key = "Unidentified"}}, {C('8')}},
      {"Shift+Unidentified, Num Lock on",
       {{.code = "Numpad8", .key = "Unidentified", .shift = true, .numLock = true}},
       {X(scan::kUp)}},
      {"other keypad keys", {{.code = "NumpadParenLeft", .key = "("}}, {}},
  });
}

TEST(DomKeys, RightAltIsAltGrWhileHeld) {
  const DomKeyEvent kLeftAlt{.code = "AltLeft", .key = "Alt", .alt = true};
  const DomKeyEvent kRightAlt{.code = "AltRight", .key = "Alt", .alt = true};
  // The same event in nearly all rows; what it gives depends on the Alt presses and releases
  // before it.
  const DomKeyEvent kAltX{.code = "KeyX", .key = "x", .alt = true};
  struct Case {
    const char* name;
    std::vector<std::pair<bool, DomKeyEvent>> events;  // true: keydown, false: keyup
    bool reset;  // the page loses the keyboard before the last event
    Strokes strokes;
  };
  // Right Alt alone lets x type as itself, but a left Alt held as well makes it Alt+x again. Which
  // keys are down must be followed separately: releasing left Alt brings back plain x while right
  // Alt is still held, and releasing right Alt leaves nothing behind.
  const Case kCases[] = {
      {"left Alt+x", {{true, kLeftAlt}, {true, kAltX}}, false, {X(scan::kAltX)}},
      {"right Alt+x", {{true, kRightAlt}, {true, kAltX}}, false, {C('x')}},
      {"both Alts+x",
       {{true, kRightAlt}, {true, kLeftAlt}, {true, kAltX}},
       false,
       {X(scan::kAltX)}},
      {"right Alt released, left pressed",
       {{true, kRightAlt}, {false, kRightAlt}, {true, kLeftAlt}, {true, kAltX}},
       false,
       {X(scan::kAltX)}},
      {"left Alt released, right held",
       {{true, kRightAlt}, {true, kLeftAlt}, {false, kLeftAlt}, {true, kAltX}},
       false,
       {C('x')}},
      // Alt came with the focus: no press seen, so it is taken for left Alt.
      {"Alt pressed elsewhere", {{true, kAltX}}, false, {X(scan::kAltX)}},
      {"Alt pressed elsewhere after right Alt was released",
       {{true, kRightAlt}, {false, kRightAlt}, {true, kAltX}},
       false,
       {X(scan::kAltX)}},
      {"right Alt pressed before the focus went",
       {{true, kRightAlt}, {true, kAltX}},
       true,
       {X(scan::kAltX)}},
      {"right Alt+F1 is plain",
       {{true, kRightAlt}, {true, {.code = "F1", .key = "F1", .alt = true}}},
       false,
       {X(scan::kF1)}},
  };
  for (const Case& c : kCases) {
    DomKeyTranslator translator;
    KeyBuffer buffer;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      // Resets just before the last event. In the one row that asks for it, right Alt is pressed,
      // then forgotten, so the x that follows counts as left Alt+x and gives a stroke that plain
      // typing would not.
      if (c.reset && i + 1 == c.events.size()) {
        translator.Reset();
      }
      if (c.events[i].first) {
        translator.KeyDown(c.events[i].second, buffer);
      } else {
        // KeyUp takes no buffer: a release changes what the translator remembers but gives no
        // stroke.
        translator.KeyUp(c.events[i].second);
      }
    }
    Strokes got = Drain(buffer);
    EXPECT_EQ(got, c.strokes) << c.name << ": got " << Show(got);
  }
}

TEST(DomKeys, RepeatsTypeAgainButSwitchFullScreenOnce) {
  DomKeyEvent altX{.code = "KeyX", .key = "x", .alt = true};
  DomKeyEvent x{.code = "KeyX", .key = "x"};
  DomKeyEvent up{.code = "ArrowUp", .key = "ArrowUp"};
  DomKeyEvent altEnter{.code = "Enter", .key = "Enter", .alt = true};
  DomKeyTranslator translator;
  KeyBuffer buffer;
  // Pointers, because the loop marks each event as a repeat after its first press.
  for (DomKeyEvent* e : {&altX, &x, &up}) {
    translator.KeyDown(*e, buffer);
    // One first press and two repeats for each of the three events make nine strokes in all.
    e->repeat = true;
    translator.KeyDown(*e, buffer);
    translator.KeyDown(*e, buffer);
  }
  Strokes got = Drain(buffer);
  // The inner parentheses keep the commas of the list from being read as separate arguments of the
  // macro.
  EXPECT_EQ(got, (Strokes{X(scan::kAltX), X(scan::kAltX), X(scan::kAltX), C('x'), C('x'), C('x'),
                          X(scan::kUp), X(scan::kUp), X(scan::kUp)}))
      << Show(got);

  // The buffer was drained above, so the check that it is empty at the end concerns these two
  // Alt+Enter presses alone.
  DomKeyAnswer first = translator.KeyDown(altEnter, buffer);
  altEnter.repeat = true;
  DomKeyAnswer repeated = translator.KeyDown(altEnter, buffer);
  EXPECT_TRUE(first.toggleFullScreen);
  EXPECT_FALSE(repeated.toggleFullScreen);
  // The repeat asks for nothing but is still prevented, so holding the keys down does not hand
  // Enter to the browser.
  EXPECT_TRUE(repeated.suppressDefault);
  EXPECT_TRUE(buffer.Empty());
}

// The browser's keys follow the layout as browsers do: the letter a key types, or on a layout
// of another script the letter at its place; the digits by place; zoom by what the key types.
TEST(DomKeys, TheBrowsersKeysOfOtherLayouts) {
  struct Case {
    const char* name;
    DomKeyEvent event;
  };
  // Each row has a key whose place and character differ from a US layout. Digit1 typing "&" with
  // Alt is the browser's by its place, and Slash typing "=" with Ctrl by its character. The
  // Russian letters are not ASCII, so KeyC and KeyD decide.
  const Case kCases[] = {
      {"AZERTY Ctrl+a (at Q)", {.code = "KeyQ", .key = "a", .ctrl = true}},
      {"AZERTY Ctrl+- (at 6)", {.code = "Digit6", .key = "-", .ctrl = true}},
      {"AZERTY Ctrl+= (at /)", {.code = "Slash", .key = "=", .ctrl = true}},
      {"AZERTY Alt+& (at 1)", {.code = "Digit1", .key = "&", .alt = true}},
      {"QWERTZ Ctrl+z (at Y)", {.code = "KeyY", .key = "z", .ctrl = true}},
      {"German Ctrl++ (at ])", {.code = "BracketRight", .key = "+", .ctrl = true}},
      {"Russian Ctrl+с (at C)", {.code = "KeyC", .key = "с", .ctrl = true}},
      {"Russian Alt+в (at D)", {.code = "KeyD", .key = "в", .alt = true}},
  };
  for (const Case& c : kCases) {
    const Outcome page = InPage(c.event, false);
    // Both checks are needed: a key could be kept from the program and yet be prevented, and then
    // neither side would act on it.
    EXPECT_EQ(page.strokes, Strokes{}) << c.name << ": got " << Show(page.strokes);
    EXPECT_FALSE(page.suppress) << c.name;
  }
}

// Which keydowns the page prevents: those that give the program a key, but for the browser's.
TEST(DomKeys, BrowserActsOnlyOnKeysTheProgramsDoNotRead) {
  struct Case {
    DomKeyEvent event;
    bool suppress;
  };
  // False has two reasons, which the row comments keep apart: the browser owns the key, or the key
  // has no BIOS equivalent. F5 without a code shows that the browser's keys are also recognised by
  // name.
  const Case kCases[] = {
      {{.code = "ArrowUp", .key = "ArrowUp"}, true},
      {{.code = "PageDown", .key = "PageDown"}, true},
      {{.code = "Space", .key = " "}, true},
      {{.code = "Backspace", .key = "Backspace"}, true},
      {{.code = "Tab", .key = "Tab"}, true},
      {{.code = "Tab", .key = "Tab", .shift = true}, true},
      {{.code = "Escape", .key = "Escape"}, true},
      {{.code = "Slash", .key = "/"}, true},
      {{.code = "Quote", .key = "'"}, true},
      {{.code = "KeyA", .key = "a"}, true},
      {{.code = "F1", .key = "F1"}, true},
      {{.code = "F3", .key = "F3"}, true},
      {{.code = "F10", .key = "F10"}, true},
      {{.code = "F9", .key = "F9", .alt = true}, true},
      {{.code = "Enter", .key = "Enter", .alt = true}, true},
      {{.code = "Numpad8", .key = "8"}, true},
      // Ctrl and Alt keys the programs keep.
      {{.code = "KeyH", .key = "h", .ctrl = true}, true},
      {{.code = "KeyM", .key = "m", .ctrl = true}, true},
      {{.code = "BracketLeft", .key = "[", .ctrl = true}, true},
      {{.code = "ArrowLeft", .key = "ArrowLeft", .ctrl = true}, true},
      {{.code = "End", .key = "End", .alt = true}, true},
      {{.code = "KeyQ", .key = "q", .alt = true}, true},
      {{.code = "Numpad4", .key = "ArrowLeft", .ctrl = true}, true},
      // The browser's own.
      {{.code = "F5", .key = "F5"}, false},
      {{.code = "F5", .key = "F5", .ctrl = true}, false},
      {{.code = "F11", .key = "F11"}, false},
      {{.code = "F12", .key = "F12", .alt = true}, false},
      {{.code = "", .key = "F5"}, false},
      {{.code = "KeyR", .key = "r", .ctrl = true}, false},
      {{.code = "KeyI", .key = "I", .shift = true, .ctrl = true}, false},
      {{.code = "KeyD", .key = "d", .alt = true}, false},
      {{.code = "ArrowLeft", .key = "ArrowLeft", .alt = true}, false},
      {{.code = "Equal", .key = "=", .ctrl = true}, false},
      {{.code = "Equal", .key = "+", .shift = true, .ctrl = true}, false},
      {{.code = "Minus", .key = "-", .ctrl = true}, false},
      {{.code = "Digit0", .key = "0", .ctrl = true}, false},
      {{.code = "NumpadAdd", .key = "+", .ctrl = true}, false},
      {{.code = "NumpadSubtract", .key = "-", .ctrl = true}, false},
      {{.code = "Numpad0", .key = "0", .ctrl = true}, false},
      {{.code = "Tab", .key = "Tab", .ctrl = true}, false},
      {{.code = "PageDown", .key = "PageDown", .ctrl = true}, false},
      {{.code = "Delete", .key = "Delete", .shift = true, .ctrl = true}, false},
      // No BIOS key.
      {{.code = "Period", .key = ".", .ctrl = true}, false},
      {{.code = "Space", .key = " ", .ctrl = true}, false},
      {{.code = "Quote", .key = "Dead"}, false},
      {{.code = "KeyA", .key = "Process"}, false},
      {{.code = "KeyR", .key = "r", .meta = true}, false},
      {{.code = "ShiftLeft", .key = "Shift", .shift = true}, false},
      {{.code = "F13", .key = "F13"}, false},
      {{.code = "KeyE", .key = "€", .altGraph = true}, false},
      {{.code = "Numpad5", .key = "Clear"}, false},
  };
  // Only the answer is checked here. The buffer is there because KeyDown needs one, and its
  // strokes are not looked at.
  for (const Case& c : kCases) {
    DomKeyTranslator translator;
    KeyBuffer buffer;
    DomKeyAnswer answer = translator.KeyDown(c.event, buffer);
    // The rows have no name, so the message identifies a failing one by its code, key and
    // modifiers.
    EXPECT_EQ(answer.suppressDefault, c.suppress)
        << "code " << c.event.code << " key " << c.event.key << " shift " << c.event.shift
        << " ctrl " << c.event.ctrl << " alt " << c.event.alt << " meta " << c.event.meta;
  }
}

}  // namespace
