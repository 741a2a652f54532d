// tuneedit FILE: makes, plays or changes one tune of the game.
#include "editors/tuneedit/tune_editor.h"
#include "platform/sdl/sdl_machine.h"

int main(int argc, char** argv) {
  platform::sdl::MachineOptions options;
  options.title = "tuneedit";
  options.onClose = platform::sdl::OnClose::kEscape;
  options.boxesWithoutTerminal = true;
  return platform::sdl::RunOnMachine(argc, argv, options, tuneedit::RunTuneedit);
}
