// tolvo: the falling-stones game, in a window. With --record FILE, it writes to FILE all the
// game takes from the machine; with --replay FILE, it plays such a record back.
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
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "--record" || option == "--replay") {
    if (argc != 3) {
      std::cerr << "usage: tolvo [--record FILE | --replay FILE]\n";
      return 64;
    }
    return option == "--record"
               ? platform::sdl::RecordOnMachine(argv[2], "tolvo", options, core::RunTolvo)
               : platform::sdl::ReplayOnMachine(argv[2], "tolvo", options, core::RunTolvo);
  }
  return platform::sdl::RunOnMachine(argc, argv, options, core::RunTolvo);
}
