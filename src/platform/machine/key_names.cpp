/*
 * Tries a name as a single character, then in a table, then as a function key, then as Ctrl with a
 * letter, and gives nothing when no form fits.
 */
#include "platform/machine/key_names.h"

#include <array>
#include <charconv>

#include "platform/machine/bios_keys.h"
#include "platform/scan_codes.h"

namespace platform::machine {

namespace {

struct NamedKey {
  std::string_view name;
  KeyStroke key;
};

constexpr std::array<NamedKey, 15> kNamedKeys = {{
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
}};

// F1..F12's number, or 0.
int FunctionKeyNumber(std::string_view digits) {
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The digits must run to the end of the text and lie in 1..12: "f12" passes, while "f13", "f1x"
  // and "f-1" give 0.
  return !digits.empty() && ec == std::errc{} && end == digits.data() + digits.size() && n >= 1 &&
                 n <= 12
             ? n
             : 0;
}

}  // namespace

std::optional<KeyStroke> KeyNamed(std::string_view name) {
  if (name.size() == 1) {
    // Taken before the other forms, so "f" is the letter and not a function key without its
    // number; the case stays, "A" giving 65.
    return KeyStroke::Char(static_cast<std::uint8_t>(name[0]));
  }
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) {
      return k.key;
    }
  }
  if (name.size() >= 2 && name[0] == 'f') {
    if (const int n = FunctionKeyNumber(name.substr(1)); n != 0) {
      return KeyStroke::Extended(FunctionKeyScan(n, false, false, false));
    }
  }
  if (name.size() == 6 && name.substr(0, 5) == "ctrl+") {
    const auto c = static_cast<char>(FoldLetter(static_cast<std::uint8_t>(name[5])));
    if (c >= 'a' && c <= 'z') {
      // Letters count from 1: "ctrl+c" gives 'c' - 'a' + 1 = 3.
      return KeyStroke::Char(static_cast<std::uint8_t>(c - 'a' + 1));
    }
  }
  return std::nullopt;
}

}  // namespace platform::machine
