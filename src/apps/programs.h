#pragma once

#include <span>
#include <string_view>

#include "platform/platform.h"

namespace apps {

// One of the programs, with all its entries (the window's, the page's, the headless runner's)
// need to know of it.
struct Program {
  std::string_view name;  // its command's; records and the runner name it so too
  int (*run)(platform::Platform&);
  std::string_view title;  // its window's, until the program sets one
  std::string_view help;   // the answer to --help
  // Whether it finds its files in the game's data places (platform/data_places.h); the editors
  // open the file they are given where they are started.
  bool dataPlaces = false;
  // Whether it takes the mouse's clicks and drags, and game controllers' input as keys.
  bool mouse = false;
  bool gamepads = false;
  // Closing its window ends it as its own exit would; otherwise the close comes as Esc, so that
  // an editor can still ask about unsaved work.
  bool closeEnds = false;
  // Started with no terminal, its lines and questions show in message boxes.
  bool boxesWithoutTerminal = false;
  // Whether its window takes --record FILE and --replay FILE.
  bool records = false;
};

// The programs, the game first.
std::span<const Program> Programs();

// The program called `name`; nullptr when none is.
const Program* FindProgram(std::string_view name);

}  // namespace apps
