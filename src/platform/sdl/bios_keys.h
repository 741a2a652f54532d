#pragma once

#include <cstdint>

namespace platform::sdl {

// The PC scan code of function key F`n` (1..12) as the BIOS reports it, with Alt, Ctrl or
// Shift held (in that order of precedence).
constexpr std::uint8_t FunctionKeyScan(int n, bool shift, bool ctrl, bool alt) {
  if (n <= 10) {
    int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return static_cast<std::uint8_t>(base + n - 1);
  }
  int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
  return static_cast<std::uint8_t>(base + n - 11);
}

}  // namespace platform::sdl
