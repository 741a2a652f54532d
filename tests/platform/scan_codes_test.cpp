/*
 * Pins the number behind each extended-key name, so that a name moved, added or dropped in the
 * header shows up here. A table holds runs of consecutive codes, and a nested loop compares each
 * name with its run's first code plus the name's place in the run.
 */
#include "platform/scan_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::scan;

// The PC BIOS's codes, which the programs and recorded key files depend on: each run of names
// against the code it starts from, one up for each name after the first.
TEST(ScanCodes, AreThePcBiosCodes) {
  struct Run {
    const char* what;
    // The order counts, since a name's index is its offset from `first`: kAltE, at index 2 of the
    // run from 16, must be 18.
    std::vector<int> names;
    int first;
  };
  // A new run is needed wherever the numbers skip: PgUp is 73 and Left 75, so Left can't follow on
  // in the same run.
  const Run kRuns[] = {
      {"Ctrl+@", {kCtrlAt}, 3},
      {"Shift+Tab", {kShiftTab}, 15},
      {"Alt+Q..P", {kAltQ, kAltW, kAltE, kAltR, kAltT, kAltY, kAltU, kAltI, kAltO, kAltP}, 16},
      {"Alt+A..L", {kAltA, kAltS, kAltD, kAltF, kAltG, kAltH, kAltJ, kAltK, kAltL}, 30},
      {"Alt+Z..M", {kAltZ, kAltX, kAltC, kAltV, kAltB, kAltN, kAltM}, 44},
      {"F1..F10", {kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10}, 59},
      {"Home, Up, PgUp", {kHome, kUp, kPgUp}, 71},
      {"Left", {kLeft}, 75},
      {"Right", {kRight}, 77},
      {"End, Down, PgDn, Ins, Del", {kEnd, kDown, kPgDn, kIns, kDel}, 79},
      {"Shift+F1..F10",
       {kShiftF1, kShiftF2, kShiftF3, kShiftF4, kShiftF5, kShiftF6, kShiftF7, kShiftF8, kShiftF9,
        kShiftF10},
       84},
      {"Ctrl+F1..F10",
       {kCtrlF1, kCtrlF2, kCtrlF3, kCtrlF4, kCtrlF5, kCtrlF6, kCtrlF7, kCtrlF8, kCtrlF9, kCtrlF10},
       94},
      {"Alt+F1..F10",
       {kAltF1, kAltF2, kAltF3, kAltF4, kAltF5, kAltF6, kAltF7, kAltF8, kAltF9, kAltF10},
       104},
      {"Ctrl+Left, Right, End, PgDn, Home",
       {kCtrlLeft, kCtrlRight, kCtrlEnd, kCtrlPgDn, kCtrlHome},
       115},
      {"Alt+1..0, -, =",
       {kAlt1, kAlt2, kAlt3, kAlt4, kAlt5, kAlt6, kAlt7, kAlt8, kAlt9, kAlt0, kAltMinus,
        kAltEquals},
       120},
      {"Ctrl+PgUp", {kCtrlPgUp}, 132},
      {"F11, F12 and their Shift, Ctrl and Alt forms",
       {kF11, kF12, kShiftF11, kShiftF12, kCtrlF11, kCtrlF12, kAltF11, kAltF12},
       133},
  };
  for (const Run& run : kRuns) {
    for (std::size_t i = 0; i < run.names.size(); ++i) {
      EXPECT_EQ(run.names[i], run.first + static_cast<int>(i)) << run.what << ", name " << i;
    }
  }
}

}  // namespace
