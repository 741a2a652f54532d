// tolvo: the falling-stones game, in a window. With --record FILE, it writes to FILE all the
// game takes from the machine; with --replay FILE, it plays such a record back.
#include <iostream>
#include <string_view>

#include "game/game.h"
#include "platform/about.h"
#include "platform/sdl/sdl_machine.h"

namespace {

constexpr std::string_view kHelp =
    "usage: tolvo [--record FILE | --replay FILE]\n"
    "The falling-stones game, in a window.\n"
    "\n"
    "  --record FILE  play as usual and write FILE, a record of all the game takes\n"
    "                 from the machine\n"
    "  --replay FILE  play such a record back in the window; Esc ends it\n"
    "  --help         show this and end\n"
    "  --version      show the version and end\n"
    "\n"
    "See tolvo(6) for the keys and the files.\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = platform::AnswerAbout(argc, argv, "tolvo", kHelp, std::cout)) {
    return *status;
  }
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
               ? platform::sdl::RecordOnMachine(argv[2], "tolvo", options, game::RunTolvo)
               : platform::sdl::ReplayOnMachine(argv[2], "tolvo", options, game::RunTolvo);
  }
  return platform::sdl::RunOnMachine(argc, argv, options, game::RunTolvo);
}
