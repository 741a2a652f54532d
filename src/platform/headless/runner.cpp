#include "platform/headless/runner.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_service.h"
#include "platform/headless/machine.h"
#include "platform/headless/png_writer.h"
#include "platform/headless/script.h"
#include "platform/text_screen.h"

namespace platform::headless {

namespace {

constexpr int kUsageError = 64;
constexpr int kOutputError = 74;

constexpr std::string_view kUsage =
    "usage: headless [--keys FILE] [--clock HH:MM:SS.hh] [--shots DIR] [--screen FILE]\n"
    "                [--speaker FILE] [--limit SECONDS] PROGRAM [ARG]";

struct Options {
  std::string keys;
  std::string shots = ".";
  std::string screen;
  std::string speaker;
  TimeOfDay start{12, 0, 0, 0};
  std::uint64_t limitSeconds = 3600;
  std::string program;
  std::string argument;
};

bool ParseField(std::string_view text, unsigned max, std::uint16_t& value) {
  unsigned v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.size() != 2 || ec != std::errc{} || end != text.data() + text.size() || v > max) {
    return false;
  }
  value = static_cast<std::uint16_t>(v);
  return true;
}

bool ParseClock(std::string_view text, TimeOfDay& t) {
  return text.size() == 11 && text[2] == ':' && text[5] == ':' && text[8] == '.' &&
         ParseField(text.substr(0, 2), 23, t.hour) && ParseField(text.substr(3, 2), 59, t.minute) &&
         ParseField(text.substr(6, 2), 59, t.second) &&
         ParseField(text.substr(9, 2), 99, t.hundredth);
}

// Answers an error message, empty when the command line is good.
std::string ParseOptions(std::span<const std::string> args, Options& o) {
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("--"); ++i) {
    const std::string& flag = args[i];
    if (i + 1 >= args.size()) {
      return flag + " needs a value";
    }
    const std::string& value = args[++i];
    if (flag == "--keys") {
      o.keys = value;
    } else if (flag == "--shots") {
      o.shots = value;
    } else if (flag == "--screen") {
      o.screen = value;
    } else if (flag == "--speaker") {
      o.speaker = value;
    } else if (flag == "--clock") {
      if (!ParseClock(value, o.start))
        return "--clock takes HH:MM:SS.hh";
    } else if (flag == "--limit") {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), o.limitSeconds);
      if (ec != std::errc{} || end != value.data() + value.size() || o.limitSeconds == 0 ||
          o.limitSeconds > 100'000'000) {
        return "--limit takes a number of seconds";
      }
    } else {
      return "unknown option " + flag;
    }
  }
  if (i >= args.size()) {
    return "no program given";
  }
  o.program = args[i++];
  if (i < args.size()) {
    o.argument = args[i++];
  }
  if (i < args.size()) {
    return "too many arguments";
  }
  return {};
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

}  // namespace

int RunHeadless(std::span<const std::string> args, std::span<const Program> programs,
                std::ostream& out, std::ostream& err) {
  Options options;
  if (std::string problem = ParseOptions(args, options); !problem.empty()) {
    err << "headless: " << problem << "\n" << kUsage << "\n";
    return kUsageError;
  }
  const Program* program = nullptr;
  for (const Program& p : programs) {
    if (p.name == options.program)
      program = &p;
  }
  if (program == nullptr) {
    err << "headless: no program is called '" << options.program << "'; there are:";
    for (const Program& p : programs)
      err << " " << p.name;
    err << "\n";
    return kUsageError;
  }

  Script script;
  if (!options.keys.empty()) {
    std::string text;
    std::string problem;
    if (!ReadWholeFile(options.keys, text)) {
      err << "headless: cannot read the key script " << options.keys << "\n";
      return kUsageError;
    }
    if (!ParseScript(text, script, problem)) {
      err << "headless: " << options.keys << ": " << problem << "\n";
      return kUsageError;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(options.shots, ec);

  Machine::Options machineOptions;
  machineOptions.limitMs = options.limitSeconds * 1000;
  machineOptions.shotsDir = options.shots;
  machineOptions.program = options.program;
  Machine machine(std::move(script), machineOptions, err);
  HeadlessDisplay display(machine);
  HeadlessKeys keys(machine);
  HeadlessSpeaker speaker(machine);
  HeadlessClock clock(machine, options.start);
  DiskFileService files;
  StreamTextScreen text(out, err);
  Platform platform(Backend{display, keys, speaker, clock, files, text}, options.argument);

  const int status = RunProgram(platform, [&] { return program->run(platform); });

  bool written = !machine.ShotFailed();
  if (!options.screen.empty()) {
    std::string problem;
    if (!WriteScreenPng(options.screen, machine.FinalScreen(), problem)) {
      err << "headless: cannot write " << options.screen << ": " << problem << "\n";
      written = false;
    }
  }
  if (!options.speaker.empty()) {
    std::ofstream log(options.speaker, std::ios::binary | std::ios::trunc);
    for (const std::string& line : machine.SpeakerLog())
      log << line << '\n';
    log.flush();
    if (!log) {
      err << "headless: cannot write " << options.speaker << "\n";
      written = false;
    }
  }
  return written ? status : kOutputError;
}

}  // namespace platform::headless
