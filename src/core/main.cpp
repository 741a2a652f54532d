// tolvo: the falling-stones game, in a window. With --record FILE, it writes to FILE all the
// game takes from the machine, for a replay.
#include <iostream>
#include <string_view>

#include "core/game.h"
#include "platform/sdl/sdl_machine.h"

int main(int argc, char** argv) {
  platform::sdl::MachineOptions options;
  options.title = "tolvo";
  options.onClose = platform::sdl::OnClose::kEndProgram;
  options.gamepads = true;
  options.dataPlaces = true;
  if (argc > 1 && std::string_view(argv[1]) == "--record") {
    if (argc != 3) {
      std::cerr << "usage: tolvo [--record FILE]\n";
      return 64;
    }
    return platform::sdl::RecordOnMachine(argv[2], "tolvo", options, core::RunTolvo);
  }
  return platform::sdl::RunOnMachine(argc, argv, options, core::RunTolvo);
}
