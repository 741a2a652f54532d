/*
 * Checks how SDL's key presses and typed text become the key strokes a PC BIOS would give: a
 * character or an extended scan code. SDL sends a press and its text as separate events, so
 * KeyDown gives the strokes for keys with a BIOS meaning, TextInput gives the typed characters,
 * and text belonging to a press already dealt with is dropped. Most tests are tables run through
 * ExpectKeyDowns, with a new translator and buffer for each row. The last two tests send text
 * after the press as well, because what KeyDown saw decides what TextInput lets through.
 */
#include "platform/sdl/key_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "strokes.h"

namespace {

using platform::KeyBuffer;
using platform::KeyStroke;
using platform::sdl::SdlKeyTranslator;
using namespace keys_testing;

// Scancode and sym are given apart because they can disagree: the scancode is the key's place,
// named after the US layout, and the sym is what the current layout makes of it. The modifiers
// come as an int since C++ gives an int when KMOD values are joined with |.
SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, int mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = static_cast<Uint16>(mod);
  return key;
}

// An empty `strokes` is a demand too: the press must leave nothing in the buffer.
struct KeyCase {
  const char* name;
  SDL_Keysym key;
  Strokes strokes;
};

// Also requires KeyDown to answer false in each row, so a combination it takes for itself, as
// Alt+Enter, can't be listed in these tables.
void ExpectKeyDowns(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    // What a press leaves behind for the text after it must not reach the next row, hence a new
    // translator each time.
    SdlKeyTranslator translator;
    KeyBuffer buffer;
    EXPECT_FALSE(translator.KeyDown(c.key, buffer)) << c.name;
    Strokes got = Drain(buffer);
    EXPECT_EQ(got, c.strokes) << c.name << ": got " << Show(got);
  }
}

// Characters come from text input; the key press alone gives nothing.
TEST(SdlKeyTranslator, KeysWithoutBiosMeaningGiveNothing) {
  // The last two rows mark the edge of the modifier codes: Ctrl+1 and Alt+comma give nothing,
  // whereas Ctrl+2 and Alt+1 have codes and are tested further down.
  ExpectKeyDowns({
      {"a", Key(SDL_SCANCODE_A, SDLK_a), {}},
      {"Shift+a", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), {}},
      {"space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), {}},
      {"1", Key(SDL_SCANCODE_1, SDLK_1), {}},
      {"Shift alone", Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), {}},
      {"Ctrl alone", Key(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), {}},
      {"left Alt alone", Key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), {}},
      {"Caps Lock", Key(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS), {}},
      {"Num Lock", Key(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NUM), {}},
      {"F13", Key(SDL_SCANCODE_F13, SDLK_F13), {}},
      {"Menu", Key(SDL_SCANCODE_APPLICATION, SDLK_APPLICATION), {}},
      {"Ctrl+1", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), {}},
      {"Alt+comma", Key(SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LALT), {}},
  });
}

// Ctrl changes the character of Enter from 13 to 10 and of Backspace from 8 to 127, and both Enter
// keys must agree. Shift leaves Enter as it is, but turns Tab into an extended key.
TEST(SdlKeyTranslator, EditingKeys) {
  ExpectKeyDowns({
      {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), {C(13)}},
      {"keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {C(13)}},
      {"Shift+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LSHIFT), {C(13)}},
      {"Ctrl+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), {C(10)}},
      {"Ctrl+keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RCTRL), {C(10)}},
      {"Esc", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {C(27)}},
      {"Backspace", Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {C(8)}},
      {"Ctrl+Backspace", Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL), {C(127)}},
      {"Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB), {C(9)}},
      {"Shift+Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT), {X(scan::kShiftTab)}},
  });
}

// A letter's code is its place in the alphabet, so Ctrl+m is 13, the same as Enter, and Ctrl+[ is
// 27, the same as Esc. Shift and Caps Lock make no difference. The letter is taken from the sym if
// that is a Latin one, and from the key's place otherwise. That fallback must not reach the
// bracket keys, or Ctrl+ü on a German keyboard would give 27.
TEST(SdlKeyTranslator, ControlCodes) {
  ExpectKeyDowns({
      {"Ctrl+a", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), {C(1)}},
      {"Ctrl+m", Key(SDL_SCANCODE_M, SDLK_m, KMOD_RCTRL), {C(13)}},
      {"Ctrl+z", Key(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL), {C(26)}},
      {"Ctrl+Shift+c", Key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT), {C(3)}},
      {"Ctrl+Caps Lock+c", Key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_CAPS), {C(3)}},
      // AZERTY: the key at QWERTY's Q is A; the letter counts, not the place.
      {"Ctrl+a on AZERTY", Key(SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL), {C(1)}},
      // Russian: the key at C types 'с' (U+0441); its place gives the letter.
      {"Ctrl+с on Russian", Key(SDL_SCANCODE_C, 0x0441, KMOD_LCTRL), {C(3)}},
      {"Ctrl+[", Key(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL), {C(27)}},
      {"Ctrl+\\", Key(SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_LCTRL), {C(28)}},
      {"Ctrl+]", Key(SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LCTRL), {C(29)}},
      // The PC's other control codes: Ctrl+6 (^), Ctrl+- (_), and Ctrl+2 (@), which is
      // character 0 and so comes as an extended key.
      {"Ctrl+6", Key(SDL_SCANCODE_6, SDLK_6, KMOD_LCTRL), {C(30)}},
      {"Ctrl+-", Key(SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LCTRL), {C(31)}},
      {"Ctrl+2", Key(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL), {X(scan::kCtrlAt)}},
      // German: ü is where [ is, and is no control code.
      {"Ctrl+ü on German", Key(SDL_SCANCODE_LEFTBRACKET, 0xFC, KMOD_LCTRL), {}},
  });
}

// Ctrl has its own codes for the six keys Left, Right, End, PgDn, Home and PgUp. Where there is
// none, as for Ctrl+Up, the plain code is given instead of nothing. Shift+Up and Alt+Del likewise
// come out as the plain keys.
TEST(SdlKeyTranslator, MovementKeys) {
  ExpectKeyDowns({
      {"Up", Key(SDL_SCANCODE_UP, SDLK_UP), {X(scan::kUp)}},
      {"Down", Key(SDL_SCANCODE_DOWN, SDLK_DOWN), {X(scan::kDown)}},
      {"Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT), {X(scan::kLeft)}},
      {"Right", Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {X(scan::kRight)}},
      {"Home", Key(SDL_SCANCODE_HOME, SDLK_HOME), {X(scan::kHome)}},
      {"End", Key(SDL_SCANCODE_END, SDLK_END), {X(scan::kEnd)}},
      {"PgUp", Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {X(scan::kPgUp)}},
      {"PgDn", Key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {X(scan::kPgDn)}},
      {"Ins", Key(SDL_SCANCODE_INSERT, SDLK_INSERT), {X(scan::kIns)}},
      {"Del", Key(SDL_SCANCODE_DELETE, SDLK_DELETE), {X(scan::kDel)}},
      {"Shift+Up", Key(SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT), {X(scan::kUp)}},
      {"Ctrl+Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL), {X(scan::kCtrlLeft)}},
      {"Ctrl+Right", Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL), {X(scan::kCtrlRight)}},
      {"Ctrl+End", Key(SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL), {X(scan::kCtrlEnd)}},
      {"Ctrl+PgDn", Key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_LCTRL), {X(scan::kCtrlPgDn)}},
      {"Ctrl+Home", Key(SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL), {X(scan::kCtrlHome)}},
      {"Ctrl+PgUp", Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL), {X(scan::kCtrlPgUp)}},
      {"Ctrl+Up (no Ctrl code)", Key(SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL), {X(scan::kUp)}},
      {"Alt+Del", Key(SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LALT), {X(scan::kDel)}},
  });
}

// F11 and F12 have rows of their own because their codes don't carry on from F10: F1 to F10 are 59
// to 68, but F11 is 133, so counting up from F1 gives a wrong code for them. With several
// modifiers held, Alt goes before Ctrl and Ctrl before Shift. Right Alt is not counted as Alt, so
// F1 with it stays plain F1.
TEST(SdlKeyTranslator, FunctionKeys) {
  ExpectKeyDowns({
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), {X(scan::kF1)}},
      {"F5", Key(SDL_SCANCODE_F5, SDLK_F5), {X(scan::kF5)}},
      {"F10", Key(SDL_SCANCODE_F10, SDLK_F10), {X(scan::kF10)}},
      {"F11", Key(SDL_SCANCODE_F11, SDLK_F11), {X(scan::kF11)}},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), {X(scan::kF12)}},
      {"Shift+F1", Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT), {X(scan::kShiftF1)}},
      {"Shift+F10", Key(SDL_SCANCODE_F10, SDLK_F10, KMOD_RSHIFT), {X(scan::kShiftF10)}},
      {"Ctrl+F1", Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL), {X(scan::kCtrlF1)}},
      {"Ctrl+F10", Key(SDL_SCANCODE_F10, SDLK_F10, KMOD_RCTRL), {X(scan::kCtrlF10)}},
      {"Alt+F1", Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT), {X(scan::kAltF1)}},
      {"Alt+F10", Key(SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT), {X(scan::kAltF10)}},
      {"Shift+F11", Key(SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT), {X(scan::kShiftF11)}},
      {"Shift+F12", Key(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT), {X(scan::kShiftF12)}},
      {"Ctrl+F11", Key(SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL), {X(scan::kCtrlF11)}},
      {"Ctrl+F12", Key(SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL), {X(scan::kCtrlF12)}},
      {"Alt+F11", Key(SDL_SCANCODE_F11, SDLK_F11, KMOD_LALT), {X(scan::kAltF11)}},
      {"Alt+F12", Key(SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT), {X(scan::kAltF12)}},
      {"Ctrl+Shift+F2 (Ctrl wins)",
       Key(SDL_SCANCODE_F2, SDLK_F2, KMOD_LCTRL | KMOD_LSHIFT),
       {X(scan::kCtrlF2)}},
      {"Alt+Ctrl+F2 (Alt wins)",
       Key(SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT | KMOD_LCTRL),
       {X(scan::kAltF2)}},
      {"right Alt+F1 is plain", Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_RALT), {X(scan::kF1)}},
  });
}

TEST(SdlKeyTranslator, AltLettersGiveTheirScanCodes) {
  // The PC's scan codes, in keyboard rows.
  constexpr std::string_view kLetters = "qwertyuiopasdfghjklzxcvbnm";
  // Must keep the order of kLetters, as the loop pairs the two by index. The codes follow the
  // keyboard's rows and not the alphabet: Alt+A is 30 and Alt+B 48.
  constexpr int kScans[] = {
      scan::kAltQ, scan::kAltW, scan::kAltE, scan::kAltR, scan::kAltT, scan::kAltY, scan::kAltU,
      scan::kAltI, scan::kAltO, scan::kAltP, scan::kAltA, scan::kAltS, scan::kAltD, scan::kAltF,
      scan::kAltG, scan::kAltH, scan::kAltJ, scan::kAltK, scan::kAltL, scan::kAltZ, scan::kAltX,
      scan::kAltC, scan::kAltV, scan::kAltB, scan::kAltN, scan::kAltM};
  std::vector<KeyCase> cases;
  for (std::size_t i = 0; i < kLetters.size(); ++i) {
    // SDL numbers the letters alphabetically both as scancodes and as syms, so one offset serves
    // for both: 'q' is 16 after 'a', which leads to SDL_SCANCODE_Q and SDLK_q.
    int offset = kLetters[i] - 'a';
    // The rows share one name, so in a failure the strokes printed are what tells the letters
    // apart.
    cases.push_back(
        {"Alt+letter",
         Key(static_cast<SDL_Scancode>(SDL_SCANCODE_A + offset), SDLK_a + offset, KMOD_LALT),
         {X(kScans[i])}});
  }
  ExpectKeyDowns(cases);
}

// Digits go by the key's place: the 1 key on AZERTY types & and still gives Alt+1. Letters go by
// the sym, with the place as fallback for a Cyrillic one, as with Ctrl. Holding Shift or Ctrl as
// well doesn't change the Alt code.
TEST(SdlKeyTranslator, AltCodes) {
  ExpectKeyDowns({
      {"Alt+1", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), {X(scan::kAlt1)}},
      {"Alt+5", Key(SDL_SCANCODE_5, SDLK_5, KMOD_LALT), {X(scan::kAlt5)}},
      {"Alt+9", Key(SDL_SCANCODE_9, SDLK_9, KMOD_LALT), {X(scan::kAlt9)}},
      {"Alt+0", Key(SDL_SCANCODE_0, SDLK_0, KMOD_LALT), {X(scan::kAlt0)}},
      {"Alt+-", Key(SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LALT), {X(scan::kAltMinus)}},
      {"Alt+=", Key(SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT), {X(scan::kAltEquals)}},
      {"Alt+Shift+x", Key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LSHIFT), {X(scan::kAltX)}},
      {"Alt+Ctrl+x", Key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LCTRL), {X(scan::kAltX)}},
      {"Alt+a on AZERTY", Key(SDL_SCANCODE_Q, SDLK_a, KMOD_LALT), {X(scan::kAltA)}},
      {"Alt+1 on AZERTY (types &)",
       Key(SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_LALT),
       {X(scan::kAlt1)}},
      {"Alt+ф on Russian", Key(SDL_SCANCODE_A, 0x0444, KMOD_LALT), {X(scan::kAltA)}},
  });
}

// AltGr is used to type characters, as @ on a German Q, so a press with it must give no Alt code
// and leave the character to the text that follows. With left Ctrl added, q must not become the
// control code 17 either. Keys that type nothing keep working, so AltGr+Left is plain Left.
TEST(SdlKeyTranslator, RightAltIsAltGr) {
  ExpectKeyDowns({
      {"AltGr+q", Key(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), {}},
      {"AltGr+q as Mode", Key(SDL_SCANCODE_Q, SDLK_q, KMOD_MODE), {}},
      {"AltGr+2", Key(SDL_SCANCODE_2, SDLK_2, KMOD_RALT), {}},
      // Windows reports AltGr as left Ctrl with right Alt.
      {"Ctrl+AltGr+q", Key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT), {}},
      {"AltGr+Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RALT), {X(scan::kLeft)}},
  });
}

// With Num Lock on, the press itself gives the digit, unlike the digits of the top row, which wait
// for their text. Off, the keys are the movement keys, with their Ctrl forms, and 5 gives nothing.
// Alt+8 gives nothing even with Num Lock on, neither the digit nor Up.
TEST(SdlKeyTranslator, KeypadFollowsNumLock) {
  constexpr int kNum = KMOD_NUM;
  ExpectKeyDowns({
      {"KP_8 on", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, kNum), {C('8')}},
      {"KP_0 on", Key(SDL_SCANCODE_KP_0, SDLK_KP_0, kNum), {C('0')}},
      {"KP_5 on", Key(SDL_SCANCODE_KP_5, SDLK_KP_5, kNum), {C('5')}},
      {"KP_PERIOD on", Key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, kNum), {C('.')}},
      {"KP_8 off", Key(SDL_SCANCODE_KP_8, SDLK_KP_8), {X(scan::kUp)}},
      {"KP_2 off", Key(SDL_SCANCODE_KP_2, SDLK_KP_2), {X(scan::kDown)}},
      {"KP_4 off", Key(SDL_SCANCODE_KP_4, SDLK_KP_4), {X(scan::kLeft)}},
      {"KP_6 off", Key(SDL_SCANCODE_KP_6, SDLK_KP_6), {X(scan::kRight)}},
      {"KP_7 off", Key(SDL_SCANCODE_KP_7, SDLK_KP_7), {X(scan::kHome)}},
      {"KP_1 off", Key(SDL_SCANCODE_KP_1, SDLK_KP_1), {X(scan::kEnd)}},
      {"KP_9 off", Key(SDL_SCANCODE_KP_9, SDLK_KP_9), {X(scan::kPgUp)}},
      {"KP_3 off", Key(SDL_SCANCODE_KP_3, SDLK_KP_3), {X(scan::kPgDn)}},
      {"KP_0 off", Key(SDL_SCANCODE_KP_0, SDLK_KP_0), {X(scan::kIns)}},
      {"KP_PERIOD off", Key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), {X(scan::kDel)}},
      {"KP_5 off", Key(SDL_SCANCODE_KP_5, SDLK_KP_5), {}},
      {"Ctrl+KP_4 off", Key(SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_LCTRL), {X(scan::kCtrlLeft)}},
      {"Ctrl+KP_9 off", Key(SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_LCTRL), {X(scan::kCtrlPgUp)}},
      // Shift turns Num Lock round, as on the PC.
      {"Shift+KP_8 on", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, kNum | KMOD_LSHIFT), {X(scan::kUp)}},
      {"Shift+KP_8 off", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_LSHIFT), {C('8')}},
      {"Alt+KP_8 on", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, kNum | KMOD_LALT), {}},
      {"KP_PLUS", Key(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), {C('+')}},
      {"KP_MINUS on", Key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, kNum), {C('-')}},
      {"KP_MULTIPLY", Key(SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY), {C('*')}},
      {"KP_DIVIDE", Key(SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE), {C('/')}},
  });
}

// The one combination in these tests for which KeyDown answers true. Right Alt counts here,
// although elsewhere it is kept apart from Alt as AltGr.
TEST(SdlKeyTranslator, AltEnterIsTakenForFullScreen) {
  struct Case {
    const char* name;
    SDL_Keysym key;
  };
  const Case kCases[] = {
      {"left Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)},
      {"right Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT)},
      {"Alt+keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT | KMOD_NUM)},
  };
  for (const Case& c : kCases) {
    SdlKeyTranslator translator;
    KeyBuffer buffer;
    EXPECT_TRUE(translator.KeyDown(c.key, buffer)) << c.name;
    translator.TextInput("\r", buffer);
    // Checked after both calls, so neither the press nor the text after it may leave a stroke for
    // the program to read.
    EXPECT_TRUE(buffer.Empty()) << c.name;
  }
}

// Event sequences as SDL sends them: a key press, then (maybe) its text.
struct Event {
  // Says which of the other two fields counts: `text` if true, `key` if false.
  bool isText;
  SDL_Keysym key;
  // Only a view, so the characters must outlive the event; the string literals used below do.
  std::string_view text;
};
Event Down(SDL_Scancode scancode, SDL_Keycode sym, int mod = KMOD_NONE) {
  return {false, Key(scancode, sym, mod), {}};
}
// The key is left zeroed, as it is not read for a text event.
Event Text(std::string_view text) {
  return {true, {}, text};
}

// Each press decides anew what happens to the text after it. In "Alt+x, then y" the first press
// gives kAltX and its "x" is dropped; the press of y gives nothing, so "y" passes. A press need
// not have given a stroke for its text to go: Ctrl+1 gives none and its "1" is dropped all the
// same. Text that no press came before is taken as it is.
TEST(SdlKeyTranslator, TextAfterAKeyThatGaveABiosKeyIsDropped) {
  const Event kAltX = Down(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
  const Event kX = Down(SDL_SCANCODE_X, SDLK_x);
  struct Case {
    const char* name;
    std::vector<Event> events;
    Strokes strokes;
  };
  // Text arrives as UTF-8 and leaves as CP437, so the two bytes of é become the one character 130,
  // and ñ and Ç become 164 and 128. A character that CP437 lacks, as €, is left out. So are Tab
  // and 127 inside a text, while the letters around them stay.
  const Case kCases[] = {
      {"Alt+x and its text", {kAltX, Text("x")}, {X(scan::kAltX)}},
      {"x and its text", {kX, Text("x")}, {C('x')}},
      {"Shift+x and its text", {Down(SDL_SCANCODE_X, SDLK_x, KMOD_LSHIFT), Text("X")}, {C('X')}},
      {"Alt+x repeating",
       {kAltX, Text("x"), kAltX, Text("x"), kAltX, Text("x")},
       {X(scan::kAltX), X(scan::kAltX), X(scan::kAltX)}},
      {"x repeating", {kX, Text("x"), kX, Text("x"), kX, Text("x")}, {C('x'), C('x'), C('x')}},
      {"Alt+x, then y",
       {kAltX, Text("x"), Down(SDL_SCANCODE_Y, SDLK_y), Text("y")},
       {X(scan::kAltX), C('y')}},
      {"Alt+x, Alt released, x",
       {kAltX, Text("x"), Down(SDL_SCANCODE_LALT, SDLK_LALT), kX, Text("x")},
       {X(scan::kAltX), C('x')}},
      {"keypad 8 with Num Lock and its text",
       {Down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), Text("8")},
       {C('8')}},
      {"keypad 8 as Up and its text",
       {Down(SDL_SCANCODE_KP_8, SDLK_KP_8), Text("8")},
       {X(scan::kUp)}},
      {"Ctrl+1 and its text", {Down(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), Text("1")}, {}},
      {"Alt+Enter and text", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Text("x")}, {}},
      {"AltGr+q types @", {Down(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), Text("@")}, {C('@')}},
      {"dead key, then e",
       {Down(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE), Down(SDL_SCANCODE_E, SDLK_e), Text("é")},
       {C(130)}},
      {"text with no key press (input method)", {Text("ñÇa")}, {C(164), C(128), C('a')}},
      {"characters CP437 lacks", {Down(SDL_SCANCODE_E, SDLK_e, KMOD_RALT), Text("€")}, {}},
      {"control characters in text", {Text("a\tb\x7f")}, {C('a'), C('b')}},
  };
  for (const Case& c : kCases) {
    // One translator lasts for the whole row, since what it carries over from one event to the
    // next is the thing tested.
    SdlKeyTranslator translator;
    KeyBuffer buffer;
    for (const Event& e : c.events) {
      if (e.isText) {
        translator.TextInput(e.text, buffer);
      } else {
        // The answer is not checked here: it differs between rows, being true for Alt+Enter, and
        // the tests above cover it.
        translator.KeyDown(e.key, buffer);
      }
    }
    // Emptied once after the last event, so the strokes are compared in order over the whole
    // sequence and not event by event.
    Strokes got = Drain(buffer);
    EXPECT_EQ(got, c.strokes) << c.name << ": got " << Show(got);
  }
}

}  // namespace
