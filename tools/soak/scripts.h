#pragma once

#include <string>
#include <vector>

namespace soak {

// The most saves a script makes: the game has room for 16 new entries in each of its three
// tables.
inline constexpr int kMaxSaves = 48;

// A program the soak drives, and the file it saves.
struct Program {
  std::string name;     // the runner's PROGRAM
  std::string target;   // the file it saves, in its current directory
  bool targetIsArg;     // the target is the program's command-line argument (the editors)
  bool playsInDataSet;  // it runs among the data files (the game)
  // The data file the target starts as; empty when the program's own first run makes it.
  std::string seed;
  // The key script of the first `saves` saves, each of which changes the file; with `end` the
  // program then ends (status 0), without it the script runs out while it waits for a key.
  std::string (*script)(int saves, bool end);
};

const std::vector<Program>& Programs();

}  // namespace soak
