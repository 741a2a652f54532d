// tolvo: the falling-stones game, in a window.
#include "core/game.h"
#include "platform/sdl/sdl_machine.h"

int main(int argc, char** argv) {
  platform::sdl::MachineOptions options;
  options.title = "tolvo";
  options.onClose = platform::sdl::OnClose::kEndProgram;
  options.gamepads = true;
  return platform::sdl::RunOnMachine(argc, argv, options, core::RunTolvo);
}
