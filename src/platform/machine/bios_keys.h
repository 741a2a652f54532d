#pragma once

#include <cstdint>

namespace platform::machine {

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

// A grey movement key (also the keypad's with Num Lock off): its scan code, plain and with Ctrl
// held (0: the PC has no Ctrl code for it and sends the plain one).
struct MovementKey {
  std::uint8_t plain;
  std::uint8_t ctrl;
};
inline constexpr MovementKey kMoveUp{72, 0}, kMoveDown{80, 0}, kMoveLeft{75, 115},
    kMoveRight{77, 116}, kMoveHome{71, 119}, kMoveEnd{79, 117}, kMovePgUp{73, 132},
    kMovePgDn{81, 118}, kMoveIns{82, 0}, kMoveDel{83, 0};

constexpr std::uint8_t MovementScan(MovementKey key, bool ctrl) {
  return ctrl && key.ctrl != 0 ? key.ctrl : key.plain;
}

}  // namespace platform::machine
