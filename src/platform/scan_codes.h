#pragma once

#include <cstdint>

// The scan codes of the extended keys: what the BIOS keyboard gives after a character 0 (see
// KeyboardPort::ReadKey), by the keys and key combinations that give them.
namespace platform::scan {

// The grey cursor and editing keys, and the keypad's with Num Lock off.
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
// The same with Ctrl held. Up, Down, Ins and Del have no codes of their own with Ctrl.
inline constexpr std::uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
                              kCtrlHome = 119, kCtrlPgUp = 132;

// The function keys: in each form F1..F10 run on one by one, and so do F11 and F12, which
// came later.
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                              kF8 = 66, kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kShiftF1 = 84, kShiftF2 = 85, kShiftF3 = 86, kShiftF4 = 87,
                              kShiftF5 = 88, kShiftF6 = 89, kShiftF7 = 90, kShiftF8 = 91,
                              kShiftF9 = 92, kShiftF10 = 93, kShiftF11 = 135, kShiftF12 = 136;
inline constexpr std::uint8_t kCtrlF1 = 94, kCtrlF2 = 95, kCtrlF3 = 96, kCtrlF4 = 97, kCtrlF5 = 98,
                              kCtrlF6 = 99, kCtrlF7 = 100, kCtrlF8 = 101, kCtrlF9 = 102,
                              kCtrlF10 = 103, kCtrlF11 = 137, kCtrlF12 = 138;
inline constexpr std::uint8_t kAltF1 = 104, kAltF2 = 105, kAltF3 = 106, kAltF4 = 107, kAltF5 = 108,
                              kAltF6 = 109, kAltF7 = 110, kAltF8 = 111, kAltF9 = 112, kAltF10 = 113,
                              kAltF11 = 139, kAltF12 = 140;

// Alt with a letter gives the letter key's own scan code, which runs along the keyboard's rows.
inline constexpr std::uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20,
                              kAltY = 21, kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25;
inline constexpr std::uint8_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34,
                              kAltH = 35, kAltJ = 36, kAltK = 37, kAltL = 38;
inline constexpr std::uint8_t kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48,
                              kAltN = 49, kAltM = 50;
// Alt with the number row and the two keys right of it.
inline constexpr std::uint8_t kAlt1 = 120, kAlt2 = 121, kAlt3 = 122, kAlt4 = 123, kAlt5 = 124,
                              kAlt6 = 125, kAlt7 = 126, kAlt8 = 127, kAlt9 = 128, kAlt0 = 129,
                              kAltMinus = 130, kAltEquals = 131;

inline constexpr std::uint8_t kShiftTab = 15;
// Ctrl+2, the PC's Ctrl+@: character 0, which can only come as an extended key.
inline constexpr std::uint8_t kCtrlAt = 3;

}  // namespace platform::scan
