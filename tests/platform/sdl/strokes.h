/*
 * Builds expected key strokes from plain integers, empties a key buffer into a comparable vector,
 * and turns such vectors into text for failure messages.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/scan_codes.h"

namespace keys_testing {

namespace scan = platform::scan;

using Strokes = std::vector<platform::KeyStroke>;

inline platform::KeyStroke C(int c) {
  return platform::KeyStroke::Char(static_cast<std::uint8_t>(c));
}
inline platform::KeyStroke X(int scan) {
  return platform::KeyStroke::Extended(static_cast<std::uint8_t>(scan));
}

// Leaves the buffer empty, so a later call returns only keys added since.
inline Strokes Drain(platform::KeyBuffer& buffer) {
  Strokes strokes;
  while (!buffer.Empty()) {
    strokes.push_back(buffer.Pop());
  }
  return strokes;
}

// "97 0+72 ": characters as numbers, extended keys as 0+scan code.
inline std::string Show(const Strokes& strokes) {
  std::string s;
  for (platform::KeyStroke k : strokes) {
    // A zero character marks an extended key; only then is the scan code shown.
    s += k.character != 0 ? std::to_string(k.character) : "0+" + std::to_string(k.scanCode);
    s += ' ';
  }
  return s;
}

}  // namespace keys_testing
