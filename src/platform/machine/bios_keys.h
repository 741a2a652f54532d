#pragma once

#include <cstdint>

#include "platform/scan_codes.h"

namespace platform::machine {

// The PC scan code of function key F`n` (1..12) as the BIOS reports it, with Alt, Ctrl or
// Shift held (in that order of precedence).
constexpr std::uint8_t FunctionKeyScan(int n, bool shift, bool ctrl, bool alt) {
  if (n <= 10) {
    int f1 = alt ? scan::kAltF1 : ctrl ? scan::kCtrlF1 : shift ? scan::kShiftF1 : scan::kF1;
    return static_cast<std::uint8_t>(f1 + n - 1);
  }
  int f11 = alt ? scan::kAltF11 : ctrl ? scan::kCtrlF11 : shift ? scan::kShiftF11 : scan::kF11;
  return static_cast<std::uint8_t>(f11 + n - 11);
}

// A grey movement key (also the keypad's with Num Lock off): its scan code, plain and with Ctrl
// held (0: the PC has no Ctrl code for it and sends the plain one).
struct MovementKey {
  std::uint8_t plain;
  std::uint8_t ctrl;
};
inline constexpr MovementKey kMoveUp{scan::kUp, 0}, kMoveDown{scan::kDown, 0},
    kMoveLeft{scan::kLeft, scan::kCtrlLeft}, kMoveRight{scan::kRight, scan::kCtrlRight},
    kMoveHome{scan::kHome, scan::kCtrlHome}, kMoveEnd{scan::kEnd, scan::kCtrlEnd},
    kMovePgUp{scan::kPgUp, scan::kCtrlPgUp}, kMovePgDn{scan::kPgDn, scan::kCtrlPgDn},
    kMoveIns{scan::kIns, 0}, kMoveDel{scan::kDel, 0};

constexpr std::uint8_t MovementScan(MovementKey key, bool ctrl) {
  return ctrl && key.ctrl != 0 ? key.ctrl : key.plain;
}

}  // namespace platform::machine
