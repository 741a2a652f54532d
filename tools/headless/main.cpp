// The headless runner: runs one of the programs on a virtual clock with a scripted keyboard,
// writing screens as PNG and the speaker's changes as a log.
#include <iostream>
#include <string>
#include <vector>

#include "editors/picedit/picture_editor.h"
#include "editors/tuneedit/tune_editor.h"
#include "game/game.h"
#include "platform/headless/runner.h"

namespace {

// The programs join this table as they are built.
const std::vector<platform::headless::Program> kPrograms = {
    {"tolvo", game::RunTolvo, true},
    {"picedit", picedit::RunPicedit},
    {"tuneedit", tuneedit::RunTuneedit},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return platform::headless::RunHeadless(args, kPrograms, std::cout, std::cerr);
}
