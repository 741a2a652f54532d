// Links the three programs' bodies whole, to show what the browser build still lacks; it
// runs none of them, as there is no backend yet.
#include <cstdio>

#include "core/game.h"
#include "editors/picedit/picture_editor.h"
#include "editors/tuneedit/tune_editor.h"

int main() {
  int (*volatile programs[])(platform::Platform&) = {core::RunTolvo, picedit::RunPicedit,
                                                     tuneedit::RunTuneedit};
  std::printf("linked %zu programs\n", sizeof programs / sizeof programs[0]);
}
