#pragma once

namespace platform {

// Ends a program: thrown by Halt and by the run-time error stop, caught only by the program
// function (RunTolvo, RunPicedit, ...) that main and the headless runner call.
struct ProgramEnd {
  int status = 0;
};

[[noreturn]] inline void Halt(int status) {
  throw ProgramEnd{status};
}

}  // namespace platform
