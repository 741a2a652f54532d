// mkicons DIR: writes the game's icon at every size of the icon theme into DIR, as
// DIR/NxN/apps/tolvo.png.
#include <iostream>
#include <string>

#include "mkicons/icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkicons DIR\n";
    return 1;
  }
  std::string error;
  if (!icons::WriteIcons(argv[1], error)) {
    std::cerr << "mkicons: " << error << '\n';
    return 1;
  }
  return 0;
}
