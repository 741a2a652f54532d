/*
 * Checks how key names become keystrokes and how a script's text becomes a list of timed items.
 * The cases sit in tables that pair an input with its expected result, and a loop runs the
 * function on each. ParseScript returns whether the text was accepted, fills the Script, and on a
 * refusal puts a message in the error string. Offsets add up over wait lines and start again after
 * a sync, while line numbers count from 1 and include comments and blank lines.
 */
#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scan_codes.h"

namespace platform::headless {
namespace {

using Kind = ScriptItem::Kind;

// A single character stands for itself, so a and A differ, while longer names must match in case:
// f1 is a key and F1 is not. After ctrl+ either case is taken, and the code is the letter's place
// in the alphabet, so Z gives 26.
TEST(KeyByName, NamesGiveTheBiosKeys) {
  struct Case {
    const char* name;
    KeyStroke key;
  };
  const std::vector<Case> cases = {
      {"a", KeyStroke::Char('a')},
      {"A", KeyStroke::Char('A')},
      {"+", KeyStroke::Char('+')},
      {"#", KeyStroke::Char('#')},
      {"space", KeyStroke::Char(32)},
      {"enter", KeyStroke::Char(13)},
      {"esc", KeyStroke::Char(27)},
      {"backspace", KeyStroke::Char(8)},
      {"tab", KeyStroke::Char(9)},
      {"up", KeyStroke::Extended(scan::kUp)},
      {"down", KeyStroke::Extended(scan::kDown)},
      {"left", KeyStroke::Extended(scan::kLeft)},
      {"right", KeyStroke::Extended(scan::kRight)},
      {"home", KeyStroke::Extended(scan::kHome)},
      {"end", KeyStroke::Extended(scan::kEnd)},
      {"pgup", KeyStroke::Extended(scan::kPgUp)},
      {"pgdn", KeyStroke::Extended(scan::kPgDn)},
      {"ins", KeyStroke::Extended(scan::kIns)},
      {"del", KeyStroke::Extended(scan::kDel)},
      {"f1", KeyStroke::Extended(scan::kF1)},
      {"f10", KeyStroke::Extended(scan::kF10)},
      {"f11", KeyStroke::Extended(scan::kF11)},
      {"f12", KeyStroke::Extended(scan::kF12)},
      {"ctrl+a", KeyStroke::Char(1)},
      {"ctrl+Z", KeyStroke::Char(26)},
      {"ctrl+m", KeyStroke::Char(13)},
  };
  for (const Case& c : cases) {
    auto key = KeyByName(c.name);
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(*key, c.key) << c.name;
  }
  for (const char* bad : {"", "f0", "f13", "ctrl+1", "ctrl+", "escape", "F1"}) {
    EXPECT_FALSE(KeyByName(bad).has_value()) << bad;
  }
}

TEST(ParseScript, ItemsWithTheirOffsetsAndLines) {
  Script s;
  std::string error;
  ASSERT_TRUE(
      ParseScript("# a comment\n"
                  "key a up   # pressed at once\n"
                  "wait 250\n"
                  "type hi # there\n"
                  "shot menu\n"
                  "wait 50\n"
                  "sync\n"
                  "wait 10\r\n"
                  "key code 200 ext 99 esc\n"
                  "\n",
                  s, error))
      << error;
  struct Expected {
    Kind kind;
    std::uint64_t offset;
    int line;
    KeyStroke key;
  };
  // The first wait puts the typed text and the shot at 250, the next puts the sync at 250 + 50 =
  // 300. After the sync the count restarts, so wait 10 gives 10, not 310. On a key line # opens a
  // comment, but type takes the rest of its line as text, # included.
  const std::vector<Expected> expected = {
      {Kind::kKey, 0, 2, KeyStroke::Char('a')},
      {Kind::kKey, 0, 2, KeyStroke::Extended(scan::kUp)},
      {Kind::kKey, 250, 4, KeyStroke::Char('h')},
      {Kind::kKey, 250, 4, KeyStroke::Char('i')},
      {Kind::kKey, 250, 4, KeyStroke::Char(' ')},
      {Kind::kKey, 250, 4, KeyStroke::Char('#')},
      {Kind::kKey, 250, 4, KeyStroke::Char(' ')},
      {Kind::kKey, 250, 4, KeyStroke::Char('t')},
      {Kind::kKey, 250, 4, KeyStroke::Char('h')},
      {Kind::kKey, 250, 4, KeyStroke::Char('e')},
      {Kind::kKey, 250, 4, KeyStroke::Char('r')},
      {Kind::kKey, 250, 4, KeyStroke::Char('e')},
      {Kind::kShot, 250, 5, {}},
      {Kind::kSync, 300, 7, {}},
      {Kind::kKey, 10, 9, KeyStroke::Char(200)},
      {Kind::kKey, 10, 9, KeyStroke::Extended(99)},
      {Kind::kKey, 10, 9, KeyStroke::Char(27)},
  };
  // The loop indexes both lists, so a wrong count has to end the test here.
  ASSERT_EQ(s.items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(s.items[i].kind, expected[i].kind) << i;
    EXPECT_EQ(s.items[i].offset, expected[i].offset) << i;
    EXPECT_EQ(s.items[i].line, expected[i].line) << i;
    if (expected[i].kind == Kind::kKey) {
      EXPECT_EQ(s.items[i].key, expected[i].key) << i;
    }
  }
  // Two keys and ten typed characters come first, which puts the shot at index 12.
  EXPECT_EQ(s.items[12].shotName, "menu");
}

TEST(ParseScript, TypeTakesItsTextAfterATabToo) {
  Script s;
  std::string error;
  ASSERT_TRUE(ParseScript("type\tab\n", s, error)) << error;
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].key, KeyStroke::Char('a'));
  EXPECT_EQ(s.items[1].key, KeyStroke::Char('b'));
}

TEST(ParseScript, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"key a\nwait\n", "line 2: "}, {"wait -5\n", "line 1: "},      {"wait 5x\n", "line 1: "},
      {"key\n", "line 1: "},         {"key nothing\n", "line 1: "},  {"key code 256\n", "line 1: "},
      {"key ext\n", "line 1: "},     {"shot\n", "line 1: "},         {"shot a b\n", "line 1: "},
      {"shot ../x\n", "line 1: "},   {"\n\nsync now\n", "line 3: "}, {"press a\n", "line 1: "},
      {"key code 0\n", "line 1: "},  {"\nkey code 0\n", "line 2: "}, {"key ext 256\n", "line 1: "},
  };
  for (const Case& c : cases) {
    Script s;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, s, error)) << c.text;
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << " -> " << error;
  }
}

}  // namespace
}  // namespace platform::headless
