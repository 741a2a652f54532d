#pragma once

namespace platform {

// Ends a program: thrown by Halt and by the run-time error stop, caught only by the program
// function (RunTolvo, RunPicedit, ...) that main and the headless runner call.
struct ProgramEnd {
  int status = 0;
  // Ended by a close of the window, with status 0. A program may catch this one to finish
  // what the player would lose, as the game's name entry does.
  bool closed = false;
};

[[noreturn]] inline void Halt(int status) {
  throw ProgramEnd{status};
}

// The window was closed.
[[noreturn]] inline void HaltClosed() {
  throw ProgramEnd{0, true};
}

}  // namespace platform
