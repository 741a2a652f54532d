// mkicons DIR: writes the game's icon at every size of the icon theme into DIR, as
// DIR/NxN/apps/tolvo.png. mkicons --window-source FILE: writes the C++ source of the icon the
// programs' windows show.
#include <iostream>
#include <string>
#include <string_view>

#include "mkicons/icon.h"

int main(int argc, char** argv) {
  const bool source = argc == 3 && std::string_view(argv[1]) == "--window-source";
  // An option it does not know is no directory to write into.
  if (!source && (argc != 2 || std::string_view(argv[1]).starts_with("--"))) {
    std::cerr << "usage: mkicons DIR | mkicons --window-source FILE\n";
    return 1;
  }
  std::string error;
  if (!(source ? icons::WriteWindowIconSource(argv[2], error)
               : icons::WriteIcons(argv[1], error))) {
    std::cerr << "mkicons: " << error << '\n';
    return 1;
  }
  return 0;
}
