#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "child_process/child_process.h"

namespace soak {

// Who a child runs as: the soak's own user, or another one it becomes before exec.
using Identity = child_process::Identity;

// One program run: `command` (the executable and its arguments) in `directory`, its standard
// error into `errorFile`, standard input and output from and to /dev/null.
struct Launch {
  std::vector<std::string> command;
  std::string directory;
  std::string errorFile;
  Identity as;
};

struct Outcome {
  bool killed = false;  // it died of the soak's SIGKILL
  int status = -1;      // its exit status when it ended on its own; 128 + signal otherwise
  std::chrono::duration<double> took{};  // from the start until it was reaped
};

// Runs the child; with `killAfter` it gets SIGKILL that long after its start unless it has
// ended by then. Throws std::runtime_error when no child can be started.
Outcome RunChild(const Launch& launch, std::optional<std::chrono::nanoseconds> killAfter);

// Whether the user can make a new file in `directory`; tried in a child, which removes it.
bool CanMakeFileIn(const std::string& directory, const Identity& as);

}  // namespace soak
