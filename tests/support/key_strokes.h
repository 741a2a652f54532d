/*
 * Builds the key sequences that tests feed to a program, from characters, extended scan codes and
 * named keys. Single strokes come from Key, Ext and the constants; the helpers that answer vectors
 * can be nested in Join to make a whole session.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/scan_codes.h"

namespace testing_support {

using platform::KeyStroke;

inline KeyStroke Key(char c) {
  // The cast keeps a character above 127 in the range 128 to 255 where char is signed.
  return KeyStroke::Char(static_cast<std::uint8_t>(c));
}
inline KeyStroke Ext(std::uint8_t scan) {
  return KeyStroke::Extended(scan);
}
inline constexpr KeyStroke kEscKey = KeyStroke::Char(27);
inline constexpr KeyStroke kBackspaceKey = KeyStroke::Char(8);
inline constexpr KeyStroke kSpaceKey = KeyStroke::Char(' ');
inline constexpr KeyStroke kUpKey = KeyStroke::Extended(platform::scan::kUp);
inline constexpr KeyStroke kPgUpKey = KeyStroke::Extended(platform::scan::kPgUp);
inline constexpr KeyStroke kLeftKey = KeyStroke::Extended(platform::scan::kLeft);
inline constexpr KeyStroke kRightKey = KeyStroke::Extended(platform::scan::kRight);
inline constexpr KeyStroke kDownKey = KeyStroke::Extended(platform::scan::kDown);
inline constexpr KeyStroke kPgDnKey = KeyStroke::Extended(platform::scan::kPgDn);
inline constexpr KeyStroke kInsKey = KeyStroke::Extended(platform::scan::kIns);
inline constexpr KeyStroke kDelKey = KeyStroke::Extended(platform::scan::kDel);

// Each character as a key.
inline std::vector<KeyStroke> Keys(std::string_view chars) {
  std::vector<KeyStroke> keys;
  for (char c : chars) {
    keys.push_back(Key(c));
  }
  return keys;
}
inline std::vector<KeyStroke> Repeat(int n, KeyStroke key) {
  // n must not be negative, as the conversion would turn it into a huge count.
  return std::vector<KeyStroke>(static_cast<std::size_t>(n), key);
}
inline std::vector<KeyStroke> Join(std::initializer_list<std::vector<KeyStroke>> parts) {
  // The parts keep their order: Join({Keys("ab"), Repeat(2, kLeftKey), {kEscKey}}) gives a, b,
  // left, left, Esc.
  std::vector<KeyStroke> keys;
  for (const auto& part : parts) {
    keys.insert(keys.end(), part.begin(), part.end());
  }
  return keys;
}

}  // namespace testing_support
