// The platform's demonstration program on the real machine: a window, keys and sound.
#include "platform/sdl/sdl_machine.h"
#include "support/demo_program.h"

int main(int argc, char** argv) {
  platform::sdl::MachineOptions options;
  options.title = "platform-demo";
  return platform::sdl::RunOnMachine(argc, argv, options, testing_support::RunDemo);
}
