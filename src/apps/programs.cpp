/*
 * Holds the one table that describes the game and its two editors, and looks programs up in it by
 * name. An entry point takes a Program from Programs or FindProgram, reads its flags to set up the
 * machine, and calls its run function with a Platform. The table is constant and lives as long as
 * the process, so the span and pointers handed out stay valid.
 */
#include "apps/programs.h"

#include "editors/picedit/picture_editor.h"
#include "editors/tuneedit/tune_editor.h"
#include "game/game.h"

namespace apps {

namespace {

constexpr std::string_view kTolvoHelp =
    "usage: tolvo [--scale fill|integer] [--record FILE | --replay FILE]\n"
    "The falling-stones game, in a window.\n"
    "\n"
    "  --scale fill     the picture fills the window and the full screen, sharp (the\n"
    "                   default)\n"
    "  --scale integer  whole multiples of the picture only, on black\n"
    "  --record FILE    play as usual and write FILE, a record of all the game takes\n"
    "                   from the machine\n"
    "  --replay FILE    play such a record back in the window; Esc ends it\n"
    "  --help           show this and end\n"
    "  --version        show the version and end\n"
    "\n"
    "See tolvo(6) for the keys and the files.\n";

constexpr std::string_view kPiceditHelp =
    "usage: picedit [--scale fill|integer] FILE\n"
    "Makes or changes FILE, one 19 x 19 stone picture of the game, in a window.\n"
    "A FILE that does not exist is offered for creation.\n"
    "\n"
    "  --scale fill     the picture fills the window and the full screen, sharp (the\n"
    "                   default)\n"
    "  --scale integer  whole multiples of the picture only, on black\n"
    "  --help           show this and end\n"
    "  --version        show the version and end\n"
    "\n"
    "See picedit(1) for the keys.\n";

constexpr std::string_view kTuneeditHelp =
    "usage: tuneedit [--scale fill|integer] FILE\n"
    "Makes, plays or changes FILE, one tune of the game, in a window.\n"
    "A FILE that does not exist is offered for creation.\n"
    "\n"
    "  --scale fill     the picture fills the window and the full screen, sharp (the\n"
    "                   default)\n"
    "  --scale integer  whole multiples of the picture only, on black\n"
    "  --help           show this and end\n"
    "  --version        show the version and end\n"
    "\n"
    "See tuneedit(1) for the keys.\n";

// Flags left out keep the false given in Program: the editors have no closeEnds, so their close
// arrives as Esc. The initialisers must follow the order of the members' declaration, or this does
// not compile. A change to `records` needs the matching change in the help text above.
const Program kPrograms[] = {
    {.name = "tolvo",
     .run = game::RunTolvo,
     .title = "tolvo",
     .help = kTolvoHelp,
     .dataPlaces = true,
     .gamepads = true,
     .closeEnds = true,
     .records = true},
    {.name = "picedit",
     .run = picedit::RunPicedit,
     .title = "picedit",
     .help = kPiceditHelp,
     .mouse = true,
     .boxesWithoutTerminal = true},
    {.name = "tuneedit",
     .run = tuneedit::RunTuneedit,
     .title = "tuneedit",
     .help = kTuneeditHelp,
     .mouse = true,
     .boxesWithoutTerminal = true},
};

}  // namespace

std::span<const Program> Programs() {
  return kPrograms;
}

// The match is exact, case included, so "Tolvo" or a path such as "bin/tolvo" gives nullptr, which
// the caller must test for.
const Program* FindProgram(std::string_view name) {
  for (const Program& program : kPrograms) {
    if (program.name == name) {
      return &program;
    }
  }
  return nullptr;
}

}  // namespace apps
