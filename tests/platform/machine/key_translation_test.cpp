#include "platform/machine/key_translation.h"

#include <gtest/gtest.h>

#include "platform/scan_codes.h"

namespace {

using platform::KeyStroke;
using platform::machine::KeyMeaning;
using platform::machine::KeyModifiers;
using platform::machine::KeyPosition;
using platform::machine::PressedKey;
using platform::machine::TranslateKey;
namespace scan = platform::scan;

// Ctrl and Alt codes go by the layout's character on the key, and by its position only where
// that character is not ASCII or there is none: the backends tell the two apart, and a key a
// Latin layout gave no character (a letter's place remapped to another key) has no code.
TEST(TranslateKey, CharacterFirstPositionOnlyForANonLatinKey) {
  const KeyModifiers kCtrl{.ctrl = true};
  const KeyModifiers kAlt{.alt = true, .anyAlt = true};
  struct Case {
    const char* name;
    PressedKey press;
    KeyMeaning meaning;
  };
  const Case kCases[] = {
      {"Ctrl+a at Q", {KeyPosition::kQ, 'a', false, kCtrl}, {KeyMeaning::kKey, KeyStroke::Char(1)}},
      {"Alt+a at Q",
       {KeyPosition::kQ, 'a', false, kAlt},
       {KeyMeaning::kKey, KeyStroke::Extended(scan::kAltA)}},
      {"Ctrl+non-Latin at C",
       {KeyPosition::kC, 0, true, kCtrl},
       {KeyMeaning::kKey, KeyStroke::Char(3)}},
      {"Alt+non-Latin at Minus",
       {KeyPosition::kMinus, 0, true, kAlt},
       {KeyMeaning::kKey, KeyStroke::Extended(scan::kAltMinus)}},
      {"Alt+non-Latin at Equals",
       {KeyPosition::kEquals, 0, true, kAlt},
       {KeyMeaning::kKey, KeyStroke::Extended(scan::kAltEquals)}},
      {"Ctrl at C with no character of a Latin layout",
       {KeyPosition::kC, 0, false, kCtrl},
       {KeyMeaning::kTaken, {}}},
      {"Alt at C with no character of a Latin layout",
       {KeyPosition::kC, 0, false, kAlt},
       {KeyMeaning::kTaken, {}}},
      {"Alt at Minus with no character of a Latin layout",
       {KeyPosition::kMinus, 0, false, kAlt},
       {KeyMeaning::kTaken, {}}},
      // A digit's place counts whatever the layout: AZERTY's number row types symbols.
      {"Alt+& at 1",
       {KeyPosition::kDigit1, '&', false, kAlt},
       {KeyMeaning::kKey, KeyStroke::Extended(scan::kAlt1)}},
      {"Ctrl+a with no place",
       {KeyPosition::kNone, 'a', false, kCtrl},
       {KeyMeaning::kKey, KeyStroke::Char(1)}},
      {"Ctrl+non-Latin with no place",
       {KeyPosition::kNone, 0, true, kCtrl},
       {KeyMeaning::kTaken, {}}},
  };
  for (const Case& c : kCases) {
    const KeyMeaning got = TranslateKey(c.press);
    EXPECT_EQ(got.kind, c.meaning.kind) << c.name;
    EXPECT_EQ(got.stroke, c.meaning.stroke) << c.name;
  }
}

}  // namespace
