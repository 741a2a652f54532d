#include "game/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/screen.h"
#include "platform/scan_codes.h"
#include "screen_rig.h"
#include "support/test_platform.h"

namespace game {
namespace {

using fixtures::GlyphText;
using fixtures::ScreenRig;
using platform::KeyStroke;
using testing_support::TestPlatform;

KeyStroke Char(int c) {
  return KeyStroke::Char(static_cast<std::uint8_t>(c));
}

// The keys as the port delivers them. Backspace and Ctrl+H both give character 8, Enter and
// Ctrl+M both character 13; the port shows nothing else of a key.
namespace press {
const KeyStroke kUp = KeyStroke::Extended(platform::scan::kUp);
const KeyStroke kDown = KeyStroke::Extended(platform::scan::kDown);
const KeyStroke kLeft = KeyStroke::Extended(platform::scan::kLeft);
const KeyStroke kRight = KeyStroke::Extended(platform::scan::kRight);
const KeyStroke kHome = KeyStroke::Extended(platform::scan::kHome);
const KeyStroke kEnd = KeyStroke::Extended(platform::scan::kEnd);
const KeyStroke kDelete = KeyStroke::Extended(platform::scan::kDel);
const KeyStroke kPageUp = KeyStroke::Extended(platform::scan::kPgUp);
const KeyStroke kF1 = KeyStroke::Extended(platform::scan::kF1);
const KeyStroke kBackspace = Char(8);
const KeyStroke kEnter = Char(13);
const KeyStroke kEsc = Char(27);
}  // namespace press

// One piece of a key script: a text typed key by key, or one key.
struct Keys {
  Keys(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      strokes.push_back(Char(static_cast<unsigned char>(*c)));
    }
  }
  Keys(KeyStroke key) : strokes{key} {}
  std::vector<KeyStroke> strokes;
};

std::vector<KeyStroke> Script(std::initializer_list<Keys> parts) {
  std::vector<KeyStroke> all;
  for (const Keys& part : parts) {
    all.insert(all.end(), part.strokes.begin(), part.strokes.end());
  }
  return all;
}

// A keyboard over a test platform with nothing else.
struct KeyRig {
  void Queue(const std::vector<KeyStroke>& strokes) {
    for (const KeyStroke& k : strokes) {
      t.keys.Press(k);
    }
  }
  TestPlatform t;
  Keyboard keyboard{t.platform.keyboard};
};

// Folding and translation

TEST(FoldKey, FoldsExactlyTheCapitals) {
  struct Case {
    int code, folded;
  };
  const Case cases[] = {
      {0, 0},     {64, 64},   {65, 97},   {77, 109},  {90, 122},  {91, 91},
      {96, 96},   {97, 97},   {122, 122}, {123, 123}, {127, 127}, {128, 128},
      {193, 193}, {218, 218}, {224, 224}, {255, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldKey(static_cast<KeyCode>(c.code)), c.folded) << c.code;
  }
}

TEST(FoldText, FoldsEveryCharacterAndKeepsTheRest) {
  EXPECT_EQ(FoldText(""), "");
  EXPECT_EQ(FoldText("@AZ[`az{ Hello, WORLD 42"), "@az[`az{ hello, world 42");
  // Bytes above 127 stay, also those that are a capital's code + 128.
  EXPECT_EQ(FoldText("\x80\xC1\xDA\xE1\xFFQ"), "\x80\xC1\xDA\xE1\xFFq");
  const std::string withNul("A\0B", 3);
  EXPECT_EQ(FoldText(withNul), std::string("a\0b", 3));
}

TEST(ReadKeyCode, TranslatesAndFoldsEachKind) {
  struct Case {
    const char* name;
    KeyStroke key;
    int folded;    // with KeepCase false
    int keptCase;  // with KeepCase true
  };
  const Case cases[] = {
      {"capital P", Char('P'), 112, 80},
      {"small p", Char('p'), 112, 112},
      {"@ before A", Char('@'), 64, 64},
      {"[ after Z", Char('['), 91, 91},
      {"code above 127", Char(193), 193, 193},
      {"Enter", press::kEnter, 13, 13},
      {"Esc", press::kEsc, 27, 27},
      {"Backspace", press::kBackspace, 8, 8},
      {"blank", Char(' '), 32, 32},
      {"Ctrl+N is cursor up", Char(14), 14, 14},
      {"Ctrl+T is Delete", Char(20), 20, 20},
      {"cursor up", press::kUp, 14, 14},
      {"cursor down", press::kDown, 15, 15},
      {"cursor left", press::kLeft, 16, 16},
      {"cursor right", press::kRight, 17, 17},
      {"Home", press::kHome, 18, 18},
      {"End", press::kEnd, 19, 19},
      {"Delete", press::kDelete, 20, 20},
      {"F1", press::kF1, 59, 59},
      {"Page Up is I", press::kPageUp, 105, 73},
      {"Page Down is Q", KeyStroke::Extended(platform::scan::kPgDn), 113, 81},
      {"Insert is R", KeyStroke::Extended(platform::scan::kIns), 114, 82},
      {"F7 is A", KeyStroke::Extended(platform::scan::kF7), 97, 65},
      {"scan 90 is Z", KeyStroke::Extended(90), 122, 90},
      {"Alt+A", KeyStroke::Extended(platform::scan::kAltA), 30, 30},
      {"Ctrl+Home", KeyStroke::Extended(platform::scan::kCtrlHome), 119, 119},
  };
  for (const bool keepCase : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (keepCase ? ", KeepCase" : ""));
      KeyRig rig;
      rig.keyboard.KeepCase = keepCase;
      rig.t.keys.Press(c.key);
      rig.t.keys.Type("x");
      EXPECT_EQ(rig.keyboard.ReadKeyCode(), keepCase ? c.keptCase : c.folded);
      // Both bytes of an extended key are read: the next key is the one typed after it.
      EXPECT_EQ(rig.keyboard.ReadKeyCode(), 'x');
    }
  }
}

TEST(ReadKeyCode, WaitsForAKey) {
  KeyRig rig;
  EXPECT_EQ(rig.t.Run([&] { rig.keyboard.ReadKeyCode(); }), 125);
}

// ReadKeyFrom

TEST(ReadKeyFrom, MatchesAnAllowedCapitalByEitherCaseAndDropsTheRest) {
  struct Case {
    const char* typed;
    int code;
  };
  const Case cases[] = {{"xyPq", 112}, {"B!pq", 112}, {"pq", 112}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    KeyRig rig;
    rig.t.keys.Type(c.typed);
    EXPECT_EQ(rig.keyboard.ReadKeyFrom("AP"), c.code);
    // The keys before it are gone; the key after it still waits.
    EXPECT_EQ(rig.keyboard.ReadKeyCode(), 'q');
    EXPECT_TRUE(rig.t.speaker.log.empty());
  }
}

TEST(ReadKeyFrom, WithKeepCaseOnlyTheExactCaseMatches) {
  KeyRig rig;
  rig.keyboard.KeepCase = true;
  rig.t.keys.Type("pPPp");
  EXPECT_EQ(rig.keyboard.ReadKeyFrom("P"), 'P');
  EXPECT_EQ(rig.keyboard.ReadKeyFrom("p"), 'p');
  EXPECT_FALSE(rig.keyboard.KeyWaiting());
}

TEST(ReadKeyFrom, TheMainMenuSetTakesItsKeysAndNoOthers) {
  const std::string menuKeys = {
      char(kCursorUp), char(kCursorDown), char(kCursorLeft), char(kCursorRight), ' ',
      char(kEnter),    char(kEsc)};
  // Keys the menu must pass over: letters, an unmapped extended key folded to a letter, Home,
  // Backspace, Tab, and F1.
  const std::vector<KeyStroke> others =
      Script({"q", press::kPageUp, press::kHome, press::kBackspace, Char(9), press::kF1, "P"});
  struct Case {
    const char* name;
    KeyStroke key;
    int code;
  };
  const Case cases[] = {
      {"up", press::kUp, 14},       {"Ctrl+N", Char(14), 14},     {"down", press::kDown, 15},
      {"left", press::kLeft, 16},   {"right", press::kRight, 17}, {"blank", Char(' '), 32},
      {"Enter", press::kEnter, 13}, {"Esc", press::kEsc, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyRig rig;
    rig.Queue(others);
    rig.t.keys.Press(c.key);
    rig.t.keys.Type("z");
    EXPECT_EQ(rig.keyboard.ReadKeyFrom(menuKeys), c.code);
    EXPECT_EQ(rig.keyboard.ReadKeyCode(), 'z');
  }
}

TEST(ReadKeyFrom, WaitsWhileNoAllowedKeyCame) {
  KeyRig rig;
  rig.t.keys.Type("abc");
  EXPECT_EQ(rig.t.Run([&] { ADD_FAILURE() << "read " << int{rig.keyboard.ReadKeyFrom("x")}; }),
            125);
  EXPECT_FALSE(rig.keyboard.KeyWaiting());
}

TEST(ReadKeyFrom, RefusesAnEmptyAllowedText) {
  for (const bool keepCase : {false, true}) {
    KeyRig rig;
    rig.keyboard.KeepCase = keepCase;
    rig.t.keys.Type("a");
    KeyCode read = 0;
    EXPECT_THROW(read = rig.keyboard.ReadKeyFrom(""), std::invalid_argument);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(rig.keyboard.ReadKeyCode(), 'a');
  }
}

// Waiting and flushing

TEST(WaitKey, WaitsAndLeavesTheKeyWaiting) {
  KeyRig rig;
  EXPECT_EQ(rig.t.Run([&] { rig.keyboard.WaitKey(); }), 125);

  rig.Queue({press::kUp, Char('a')});
  rig.keyboard.WaitKey();
  rig.keyboard.WaitKey();
  EXPECT_TRUE(rig.keyboard.KeyWaiting());
  EXPECT_EQ(rig.keyboard.ReadKeyCode(), kCursorUp);
  EXPECT_EQ(rig.keyboard.ReadKeyCode(), 'a');
}

TEST(KeyWaiting, TellsWithoutReadingOrWaiting) {
  KeyRig rig;
  EXPECT_EQ(rig.t.Run([&] { EXPECT_FALSE(rig.keyboard.KeyWaiting()); }), 0);

  rig.t.keys.Press(press::kF1);
  EXPECT_TRUE(rig.keyboard.KeyWaiting());
  EXPECT_TRUE(rig.keyboard.KeyWaiting());
  EXPECT_EQ(rig.keyboard.ReadKeyCode(), 59);
  EXPECT_FALSE(rig.keyboard.KeyWaiting());
}

TEST(FlushKeys, DropsEveryWaitingKeyWithBothBytesOfExtendedOnes) {
  struct Case {
    const char* name;
    std::vector<KeyStroke> waiting;
  };
  // More keys than the type-ahead buffer holds, so that it fills again while flushing.
  const Case cases[] = {
      {"none", {}},
      {"one character", Script({"a"})},
      {"extended keys only", Script({press::kPageUp, press::kF1, press::kDelete})},
      {"a full buffer and more",
       Script({"abcdefgh", press::kUp, press::kPageUp, "ijklmnop", press::kF1, press::kEnd})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyRig rig;
    rig.Queue(c.waiting);
    EXPECT_EQ(rig.t.Run([&] { rig.keyboard.FlushKeys(); }), 0);
    EXPECT_FALSE(rig.keyboard.KeyWaiting());
    rig.t.keys.Type("x");
    EXPECT_EQ(rig.keyboard.ReadKeyCode(), 'x');
  }
}

// Text entry

constexpr Position kEntryPos{120, 240};
// Stands in the shown text for a cell the entry never drew on; no script types it.
constexpr char kUntouched = '.';

// The cell from `start` whose underline alone is drawn on the row below the text, -1 when no
// underline is drawn, -2 when what is drawn is not one whole underline.
int UnderlineCell(const platform::Framebuffer& frame, Position start) {
  const int y = start.y + kLineHeight;
  std::vector<int> yellow;
  for (int x = 0; x < platform::kScreenWidth; ++x) {
    const int colour = frame.At(x, y);
    if (colour == kYellow) {
      yellow.push_back(x);
    } else if (colour != kBlack) {
      return -2;
    }
  }
  if (yellow.empty()) {
    return -1;
  }
  const int left = yellow.front() - 1 - start.x;
  if (yellow.size() != kCharWidth - 1 || yellow.back() != yellow.front() + kCharWidth - 2 ||
      left < 0 || left % kCharWidth != 0) {
    return -2;
  }
  return left / kCharWidth;
}

struct Entry {
  int status = -1;  // 0 when the entry ended, 125 when it was still waiting for a key
  std::string text;
  std::string shown;
  int underline = -1;
  int cursorCell = -1;
  bool cursorShown = false;
};

// Runs one entry at kEntryPos over the keys, and reads back what it left on the screen.
Entry RunEntry(const std::vector<KeyStroke>& keys, bool keepCase, std::size_t cells) {
  ScreenRig rig;
  Keyboard keyboard(rig.t.platform.keyboard);
  keyboard.KeepCase = keepCase;
  rig.screen.SetCursor(kEntryPos);
  for (const KeyStroke& k : keys) {
    rig.t.keys.Press(k);
  }
  Entry e;
  e.status = rig.t.Run([&] { e.text = keyboard.ReadText(rig.screen); });
  e.shown = GlyphText(rig.frame(), kEntryPos, cells, kUntouched);
  e.underline = UnderlineCell(rig.frame(), kEntryPos);
  EXPECT_EQ(rig.screen.cursor.y, kEntryPos.y);
  e.cursorCell = (rig.screen.cursor.x - kEntryPos.x) / kCharWidth;
  e.cursorShown = rig.screen.cursorShown;
  return e;
}

TEST(ReadText, EditsTheTextOnTheScreen) {
  struct Case {
    const char* name;
    std::vector<KeyStroke> keys;
    std::string text;
    std::string shown;  // from the first cell; kUntouched where nothing was drawn
    int cell;           // where the cursor and its underline stand
    bool keepCase = false;
  };
  const Case cases[] = {
      {"nothing typed", {}, "", ".", 0},
      {"typing", Script({"abc"}), "abc", "abc .", 3},
      {"capitals folded", Script({"AbC"}), "abc", "abc .", 3},
      {"capitals kept", Script({"AbC"}), "AbC", "AbC .", 3, true},
      {"the sixteenth character ignored, also inside",
       Script({"abcdefghijklmnop", press::kHome, "q"}), "abcdefghijklmno", "abcdefghijklmno .", 0},
      {"room again after Backspace", Script({"abcdefghijklmno", press::kBackspace, "pq"}),
       "abcdefghijklmnp", "abcdefghijklmnp .", 15},
      {"Home then a character inserts before the others", Script({"abc", press::kHome, "d"}),
       "dabc", "dabc .", 1},
      {"insert inside", Script({"abc", press::kLeft, "d"}), "abdc", "abdc .", 3},
      {"End after Home", Script({"abc", press::kHome, press::kEnd, "d"}), "abcd", "abcd .", 4},
      {"End at the end", Script({"ab", press::kEnd, "c"}), "abc", "abc .", 3},
      {"Home at the start", Script({press::kHome, "ab", press::kHome, press::kHome, "c"}), "cab",
       "cab .", 1},
      {"left stops at the first character",
       Script({"ab", press::kLeft, press::kLeft, press::kLeft, "c"}), "cab", "cab .", 1},
      {"right stops after the last character",
       Script({"ab", press::kHome, press::kRight, press::kRight, press::kRight, "c"}), "abc",
       "abc .", 3},
      {"Backspace at the start changes nothing",
       Script({"ab", press::kHome, press::kBackspace, "c"}), "cab", "cab .", 1},
      {"Backspace at the end", Script({"abc", press::kBackspace}), "ab", "ab  .", 2},
      {"Backspace inside", Script({"abcd", press::kLeft, press::kLeft, press::kBackspace}), "acd",
       "acd  .", 1},
      {"Backspace down to nothing",
       Script({"ab", press::kBackspace, press::kBackspace, press::kBackspace}), "", "   .", 0},
      {"Delete at the end writes one blank", Script({press::kDelete}), "", " .", 0},
      {"Delete at the end keeps the text", Script({"ab", press::kDelete, "c"}), "abc", "abc .", 3},
      {"Delete at the start", Script({"abc", press::kHome, press::kDelete}), "bc", "bc  .", 0},
      {"Delete inside", Script({"abcd", press::kLeft, press::kLeft, press::kDelete}), "abd",
       "abd  .", 2},
      {"Ctrl+T is Delete", Script({"abc", press::kHome, Char(20)}), "bc", "bc  .", 0},
      {"Ctrl+R is Home", Script({"abc", Char(18), "d"}), "dabc", "dabc .", 1},
      {"Esc, up and down ignored", Script({"a", press::kEsc, press::kUp, press::kDown, "b"}), "ab",
       "ab .", 2},
      {"an unmapped extended key types its code", Script({press::kF1, press::kPageUp}), ";i",
       ";i .", 2},
      {"Page Up types a capital with KeepCase", Script({press::kPageUp}), "I", "I .", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Still in the entry: the underline stands at the insertion point.
    const Entry open = RunEntry(c.keys, c.keepCase, c.shown.size());
    EXPECT_EQ(open.status, 125);
    EXPECT_EQ(open.shown, c.shown);
    EXPECT_EQ(open.underline, c.cell);
    EXPECT_EQ(open.cursorCell, c.cell);
    EXPECT_TRUE(open.cursorShown);

    // Ended with Enter: the text, the same picture, and no underline.
    std::vector<KeyStroke> ended = c.keys;
    ended.push_back(press::kEnter);
    const Entry done = RunEntry(ended, c.keepCase, c.shown.size());
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.text, c.text);
    EXPECT_EQ(done.shown, c.shown);
    EXPECT_EQ(done.underline, -1);
    EXPECT_EQ(done.cursorCell, c.cell);
    EXPECT_FALSE(done.cursorShown);
  }
}

TEST(ReadText, EnterEndsTheEntryAndLeavesLaterKeysWaiting) {
  ScreenRig rig;
  Keyboard keyboard(rig.t.platform.keyboard);
  rig.screen.SetCursor(kEntryPos);
  rig.t.keys.Press(press::kEnter);
  rig.t.keys.Type("ab");
  rig.t.keys.Press(press::kEnter);
  rig.t.keys.Type("c");
  EXPECT_EQ(keyboard.ReadText(rig.screen), "");
  EXPECT_EQ(UnderlineCell(rig.frame(), kEntryPos), -1);
  EXPECT_EQ(GlyphText(rig.frame(), kEntryPos, 1, kUntouched), ".");
  // A second entry at the same place starts empty.
  EXPECT_EQ(keyboard.ReadText(rig.screen), "ab");
  EXPECT_EQ(keyboard.ReadKeyCode(), 'c');
}

// A phone's keyboard comes up for the entry only: each wait inside it wants typed text, and
// neither a key read after it nor the end of the program in it does.
TEST(ReadText, WantsTypedTextWhileItReadsAndNoLonger) {
  {
    ScreenRig rig;
    Keyboard keyboard(rig.t.platform.keyboard);
    rig.t.keys.Type("ab");
    rig.t.keys.PressLater(press::kEnter);
    rig.t.keys.PressLater(Char('x'));
    std::string text;
    EXPECT_EQ(rig.t.Run([&] {
      text = keyboard.ReadText(rig.screen);
      keyboard.ReadKeyCode();
      keyboard.ReadKeyCode();
    }),
              125);
    EXPECT_EQ(text, "ab");
    // The waits for "ab" and Enter, then the ones for the keys after.
    const std::vector<bool>& waits = rig.t.keys.textWantedAtWaits;
    const auto firstAfter = std::find(waits.begin(), waits.end(), false);
    EXPECT_GE(firstAfter - waits.begin(), 2);
    EXPECT_NE(firstAfter, waits.end());
    EXPECT_TRUE(std::all_of(firstAfter, waits.end(), [](bool w) { return !w; }));
    EXPECT_FALSE(rig.t.keys.textWanted);
  }
  {
    ScreenRig rig;
    Keyboard keyboard(rig.t.platform.keyboard);
    rig.t.keys.Type("ab");
    EXPECT_EQ(rig.t.Run([&] { (void)keyboard.ReadText(rig.screen); }), 125);
    const std::vector<bool>& waits = rig.t.keys.textWantedAtWaits;
    EXPECT_FALSE(waits.empty());
    EXPECT_TRUE(std::all_of(waits.begin(), waits.end(), [](bool w) { return w; }));
    EXPECT_FALSE(rig.t.keys.textWanted);
  }
}

TEST(ReadText, TakesExactlyTheCodesOfTheFont) {
  for (int code = 1; code <= 255; ++code) {
    if (code == kBackspace || code == kEnter || (code >= kCursorUp && code <= kDelete)) {
      continue;  // the editing keys
    }
    SCOPED_TRACE(code);
    const bool taken = code >= 32 && code <= 128;
    const Entry e = RunEntry(Script({"a", Char(code), "b", press::kEnter}), true, 4);
    EXPECT_EQ(e.status, 0);
    if (taken) {
      EXPECT_EQ(e.text, std::string({'a', static_cast<char>(code), 'b'}));
      EXPECT_EQ(e.shown, std::string({'a', static_cast<char>(code), 'b', ' '}));
    } else {
      EXPECT_EQ(e.text, "ab");
      EXPECT_EQ(e.shown, "ab .");
    }
  }
}

}  // namespace
}  // namespace game
