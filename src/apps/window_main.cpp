// A program in a window: built once for each program, TOLVO_PROGRAM naming it. --help and
// --version are answered on the terminal first; --scale WORD, anywhere on the command line,
// says how the picture fills the window; a program that records takes --record FILE (all it
// takes from the machine is written to FILE) and --replay FILE (such a record is played back);
// otherwise the first argument is the program's.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/programs.h"
#include "apps/window_icon.h"
#include "platform/about.h"
#include "platform/machine/screen_place.h"
#include "platform/replay/recorded_run.h"
#include "platform/sdl/sdl_machine.h"

namespace {

platform::sdl::MachineOptions WindowOptions(const apps::Program& program) {
  platform::sdl::MachineOptions options;
  options.title = program.title;
  options.onClose =
      program.closeEnds ? platform::sdl::OnClose::kEndProgram : platform::sdl::OnClose::kEscape;
  options.gamepads = program.gamepads;
  options.boxesWithoutTerminal = program.boxesWithoutTerminal;
  options.dataPlaces = program.dataPlaces;
  options.icon = {apps::kWindowIconSize, apps::kWindowIconPixels};
  return options;
}

// Takes `--scale WORD` (or `--scale=WORD`) out of `args` into `options`, the last one counting.
// False, said on standard error, for a word that names no scaling or none at all.
bool TakeScaling(std::vector<char*>& args, platform::sdl::MachineOptions& options,
                 std::string_view name) {
  constexpr std::string_view kOption = "--scale";
  std::vector<char*> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::optional<std::string_view> word;
    if (arg == kOption) {
      word = i + 1 < args.size() ? std::string_view(args[++i]) : std::string_view();
    } else if (arg.starts_with(kOption) && arg[kOption.size()] == '=') {
      word = arg.substr(kOption.size() + 1);
    } else {
      rest.push_back(args[i]);
      continue;
    }
    const std::optional<platform::machine::Scaling> scaling =
        platform::machine::ScalingNamed(*word);
    if (!scaling) {
      std::cerr << name << ": --scale takes fill or integer\n";
      return false;
    }
    options.scaling = *scaling;
  }
  args = std::move(rest);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const apps::Program& program = *apps::FindProgram(TOLVO_PROGRAM);
  if (const auto status =
          platform::AnswerHelpOrVersion(argc, argv, program.name, program.help, std::cout)) {
    return *status;
  }
  platform::sdl::MachineOptions options = WindowOptions(program);
  std::vector<char*> args(argv, argv + argc);
  if (!TakeScaling(args, options, program.name)) {
    return platform::kUsageError;
  }
  const int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  const std::string_view option = count > 1 ? args[1] : "";
  if (program.records && (option == "--record" || option == "--replay")) {
    const std::string name(program.name);
    if (count != 3) {
      std::cerr << "usage: " << name << " [--scale fill|integer] [--record FILE | --replay FILE]\n";
      return platform::kUsageError;
    }
    return option == "--record"
               ? platform::sdl::RecordOnMachine(args[2], name.c_str(), options, program.run)
               : platform::sdl::ReplayOnMachine(args[2], name.c_str(), options, program.run);
  }
  return platform::sdl::RunOnMachine(count, args.data(), options, program.run);
}
