// A program in a window: built once for each program, TOLVO_PROGRAM naming it. --help and
// --version are answered on the terminal first; a program that records takes --record FILE
// (all it takes from the machine is written to FILE) and --replay FILE (such a record is
// played back); otherwise the first argument is the program's.
#include <iostream>
#include <string>
#include <string_view>

#include "apps/programs.h"
#include "apps/window_icon.h"
#include "platform/about.h"
#include "platform/sdl/sdl_machine.h"

namespace {

platform::sdl::MachineOptions WindowOptions(const apps::Program& program) {
  platform::sdl::MachineOptions options;
  options.title = program.title;
  options.onClose =
      program.closeEnds ? platform::sdl::OnClose::kEndProgram : platform::sdl::OnClose::kEscape;
  options.gamepads = program.gamepads;
  options.boxesWithoutTerminal = program.boxesWithoutTerminal;
  options.dataPlaces = program.dataPlaces;
  options.icon = {apps::kWindowIconSize, apps::kWindowIconPixels};
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const apps::Program& program = *apps::FindProgram(TOLVO_PROGRAM);
  if (const auto status =
          platform::AnswerHelpOrVersion(argc, argv, program.name, program.help, std::cout)) {
    return *status;
  }
  const platform::sdl::MachineOptions options = WindowOptions(program);
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (program.records && (option == "--record" || option == "--replay")) {
    const std::string name(program.name);
    if (argc != 3) {
      std::cerr << "usage: " << name << " [--record FILE | --replay FILE]\n";
      return 64;
    }
    return option == "--record"
               ? platform::sdl::RecordOnMachine(argv[2], name.c_str(), options, program.run)
               : platform::sdl::ReplayOnMachine(argv[2], name.c_str(), options, program.run);
  }
  return platform::sdl::RunOnMachine(argc, argv, options, program.run);
}
