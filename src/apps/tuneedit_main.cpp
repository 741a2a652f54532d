// tuneedit FILE: makes, plays or changes one tune of the game.
#include <iostream>
#include <string_view>

#include "editors/tuneedit/tune_editor.h"
#include "platform/about.h"
#include "platform/sdl/sdl_machine.h"

namespace {

constexpr std::string_view kHelp =
    "usage: tuneedit FILE\n"
    "Makes, plays or changes FILE, one tune of the game, in a window.\n"
    "A FILE that does not exist is offered for creation.\n"
    "\n"
    "  --help     show this and end\n"
    "  --version  show the version and end\n"
    "\n"
    "See tuneedit(1) for the keys.\n";

}  // namespace

int main(int argc, char** argv) {
  // An answered --help or --version ends the program here with its own status, before any option
  // is set or a window asked for.
  if (const auto status = platform::AnswerAbout(argc, argv, "tuneedit", kHelp, std::cout)) {
    return *status;
  }
  platform::sdl::MachineOptions options;
  options.title = "tuneedit";
  options.onClose = platform::sdl::OnClose::kEscape;
  options.boxesWithoutTerminal = true;
  // The options must be complete before this call, as RunTuneedit is run on the machine set up
  // from them; its result becomes the exit status.
  return platform::sdl::RunOnMachine(argc, argv, options, tuneedit::RunTuneedit);
}
