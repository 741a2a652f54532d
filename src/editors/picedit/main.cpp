// picedit FILE: makes or changes one 19 x 19 stone picture.
#include "editors/picedit/picture_editor.h"
#include "platform/sdl/sdl_machine.h"

int main(int argc, char** argv) {
  platform::sdl::MachineOptions options;
  options.title = "picedit";
  options.onClose = platform::sdl::OnClose::kEscape;
  options.boxesWithoutTerminal = true;
  return platform::sdl::RunOnMachine(argc, argv, options, picedit::RunPicedit);
}
