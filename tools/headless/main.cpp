// The headless runner: runs one of the programs on a virtual clock with a scripted keyboard,
// writing screens as PNG and the speaker's changes as a log.
#include <iostream>
#include <string>
#include <vector>

#include "apps/programs.h"
#include "platform/headless/runner.h"

int main(int argc, char** argv) {
  std::vector<platform::headless::Program> programs;
  for (const apps::Program& program : apps::Programs()) {
    programs.push_back({program.name, program.run, program.dataPlaces});
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  return platform::headless::RunHeadless(args, programs, std::cout, std::cerr);
}
