#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::headless {

// A program the runner can run.
struct Program {
  std::string_view name;
  int (*run)(Platform&);
  // Whether it finds its files in the game's data places under --places (the game does; the
  // editors take a file name).
  bool dataPlaces = false;
};

// The headless runner's command line:
//   [--keys FILE] [--clock HH:MM:SS.hh] [--shots DIR] [--screen FILE] [--speaker FILE]
//   [--limit SECONDS] [--record FILE | --replay FILE] [--places DIR] PROGRAM [ARG]
// Runs PROGRAM on the headless machine in the current directory and answers its exit status:
// 124 past the time limit, 125 when the key script ran out while it waited for a key, 64 for a
// faulty command line, script or record, 74 when an output file could not be written, and 65
// when a replay met a request its record does not hold (kReplayMismatch). --record writes what
// the program took from the machine to FILE, a regular file (74 in place of 0 when a write of
// it failed); --replay answers the program from such a record.
// --places DIR has a program that uses the data places find its files as the installed game
// does (platform/data_places.h), DIR standing for the directory of its executable. A script
// with a shot needs --shots. --help or --version first is answered on `out` as the programs
// answer them (platform/about.h).
int RunHeadless(std::span<const std::string> args, std::span<const Program> programs,
                std::ostream& out, std::ostream& err);

}  // namespace platform::headless
