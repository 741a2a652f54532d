// picedit FILE: makes or changes one 19 x 19 stone picture.
#include <iostream>
#include <string_view>

#include "editors/picedit/picture_editor.h"
#include "platform/about.h"
#include "platform/sdl/sdl_machine.h"

namespace {

constexpr std::string_view kHelp =
    "usage: picedit FILE\n"
    "Makes or changes FILE, one 19 x 19 stone picture of the game, in a window.\n"
    "A FILE that does not exist is offered for creation.\n"
    "\n"
    "  --help     show this and end\n"
    "  --version  show the version and end\n"
    "\n"
    "See picedit(1) for the keys.\n";

}  // namespace

int main(int argc, char** argv) {
  // A status here means the arguments have been answered, so the program ends before any window is
  // asked for.
  if (const auto status = platform::AnswerAbout(argc, argv, "picedit", kHelp, std::cout)) {
    return *status;
  }
  platform::sdl::MachineOptions options;
  options.title = "picedit";
  // Closing the window reaches the editor as Esc, so it can still ask about unsaved work;
  // kEndProgram would end it without that question.
  options.onClose = platform::sdl::OnClose::kEscape;
  options.boxesWithoutTerminal = true;
  return platform::sdl::RunOnMachine(argc, argv, options, picedit::RunPicedit);
}
