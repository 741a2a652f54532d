// mkicons DIR: writes the game's icon at every size of the icon theme into DIR, as
// DIR/NxN/apps/tolvo.png.
// mkicons --web DIR: writes the browser page's icons and its favicon.ico into DIR, made if
// missing.
// mkicons --window-source FILE: writes the C++ source of the icon the programs' windows show.
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "mkicons/icon.h"

int main(int argc, char** argv) {
  const bool web = argc == 3 && std::string_view(argv[1]) == "--web";
  const bool source = argc == 3 && std::string_view(argv[1]) == "--window-source";
  // An option it does not know is no directory to write into.
  const bool theme = argc == 2 && argv[1][0] != '-';
  if (!theme && !web && !source) {
    std::cerr << "usage: mkicons DIR | mkicons --web DIR | mkicons --window-source FILE\n";
    return 1;
  }
  std::string error;
  bool written = false;
  if (web) {
    std::error_code failed;
    std::filesystem::create_directories(argv[2], failed);
    if (failed) {
      error = std::string(argv[2]) + ": " + failed.message();
    } else {
      written = icons::WriteWebIcons(argv[2], error);
    }
  } else if (source) {
    written = icons::WriteWindowIconSource(argv[2], error);
  } else {
    written = icons::WriteIcons(argv[1], error);
  }
  if (!written) {
    std::cerr << "mkicons: " << error << '\n';
    return 1;
  }
  return 0;
}
