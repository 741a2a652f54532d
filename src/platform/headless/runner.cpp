/*
 * Runs one named program on the headless machine from a command line and turns the outcome into an
 * exit status. The options, the key script and a replay record are checked first, so a faulty
 * request is refused before the program starts. The Machine then sits behind the display, key,
 * speaker, clock and title services, and RecordedRun wraps these to record what the program takes
 * or to answer it from a record. After the run the last screen, the speaker log and the sound are
 * written from the state the Machine kept.
 */
#include "platform/headless/runner.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/about.h"
#include "platform/data_places.h"
#include "platform/file_service.h"
#include "platform/headless/machine.h"
#include "platform/headless/png_writer.h"
#include "platform/headless/script.h"
#include "platform/headless/sound_file.h"
#include "platform/replay/recorded_run.h"
#include "platform/text_file.h"
#include "platform/text_screen.h"

namespace platform::headless {

namespace {

constexpr std::string_view kUsage =
    "usage: headless [--keys FILE] [--clock HH:MM:SS.hh] [--shots DIR] [--screen FILE]\n"
    "                [--speaker FILE] [--sound FILE] [--limit SECONDS]\n"
    "                [--record FILE | --replay FILE] [--places DIR] PROGRAM [ARG]";

// What --help shows after the usage.
constexpr std::string_view kHelp =
    "Runs PROGRAM with ARG in the current directory, with no window, on a virtual clock and\n"
    "the keys of a script.\n"
    "\n"
    "  --keys FILE          press the keys of the key script FILE\n"
    "  --clock HH:MM:SS.hh  start the virtual clock there (12:00:00.00)\n"
    "  --shots DIR          write the script's shots into DIR\n"
    "  --screen FILE        write the last screen to FILE, a PNG\n"
    "  --speaker FILE       write each change of the speaker to FILE\n"
    "  --sound FILE         write the speaker's sound to FILE, a WAV\n"
    "  --limit SECONDS      end the run after SECONDS virtual seconds (3600)\n"
    "  --record FILE        write what the program takes from the machine to FILE\n"
    "  --replay FILE        run the program again on such a record\n"
    "  --places DIR         have the game find its files as installed with DIR for its\n"
    "                       program's directory\n"
    "  --help               show this and end\n"
    "  --version            show the version and end\n"
    "\n"
    "See \"The headless runner\" in README.md for the key script and the exit statuses.\n";

// An empty file name stands for an option not given. The clock and limit defaults are also spelled
// out in kHelp.
struct Options {
  std::string keys;
  std::string shots = ".";
  bool shotsGiven = false;  // a script's shots need a directory named
  std::string screen;
  std::string speaker;
  std::string sound;
  std::string record;
  std::string replay;
  std::string places;  // the program's own directory, when it finds its files in the places
  TimeOfDay start{12, 0, 0, 0};
  std::uint64_t limitSeconds = 3600;
  std::string program;
  std::string argument;
  bool hasArgument = false;
};

bool ParseField(std::string_view text, unsigned max, std::uint16_t& value) {
  unsigned v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars takes no sign or leading blank here, and the length test asks for both digits: 7
  // and +7 fail, 07 gives 7.
  if (text.size() != 2 || ec != std::errc{} || end != text.data() + text.size() || v > max) {
    return false;
  }
  value = static_cast<std::uint16_t>(v);
  return true;
}

bool ParseClock(std::string_view text, TimeOfDay& t) {
  // The length test comes first so that the fixed positions exist: 09:05:07.50 has its fields at
  // 0, 3, 6 and 9. A failure may leave the earlier fields of t already set.
  return text.size() == 11 && text[2] == ':' && text[5] == ':' && text[8] == '.' &&
         ParseField(text.substr(0, 2), 23, t.hour) && ParseField(text.substr(3, 2), 59, t.minute) &&
         ParseField(text.substr(6, 2), 59, t.second) &&
         ParseField(text.substr(9, 2), 99, t.hundredth);
}

// Answers an error message, empty when the command line is good.
std::string ParseOptions(std::span<const std::string> args, Options& o) {
  std::size_t i = 0;
  // Options come in pairs up to the first argument without two dashes, which names the program; a
  // later argument with dashes is the program's own. An option given twice keeps its last value.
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
      o.shotsGiven = true;
    } else if (flag == "--screen") {
      o.screen = value;
    } else if (flag == "--speaker") {
      o.speaker = value;
    } else if (flag == "--sound") {
      o.sound = value;
    } else if (flag == "--record") {
      // An empty name would read as no --record at all in RunHeadless, and the run would go
      // unrecorded without a word.
      if (value.empty())
        return "--record takes a file name";
      o.record = value;
    } else if (flag == "--replay") {
      if (value.empty())
        return "--replay takes a file name";
      o.replay = value;
    } else if (flag == "--places") {
      if (value.empty())
        return "--places takes a directory";
      o.places = value;
    } else if (flag == "--clock") {
      if (!ParseClock(value, o.start))
        return "--clock takes HH:MM:SS.hh";
    } else if (flag == "--limit") {
      // The whole value must be digits. The upper bound keeps the later product in milliseconds at
      // 100000000 * 1000 or less, well inside 64 bits.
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
    o.hasArgument = true;
  }
  if (i < args.size()) {
    return "too many arguments";
  }
  if (!o.record.empty() && !o.replay.empty()) {
    return "--record and --replay do not go together";
  }
  return {};
}

// A key script is small.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;

// A replay's machine time moves as the recorded run's did, so shots and the speaker's log fall
// at the same virtual times. A record made on a real clock (a window's) sets the pace by its
// readings: the machine's time is moved on to each.
class HeadlessPace : public ReplayPace {
 public:
  HeadlessPace(Machine& machine, bool byReadings) : machine_(machine), byReadings_(byReadings) {}
  std::optional<std::uint64_t> ClockRead() override {
    // Steps time as HeadlessClock::GetTime does, 1 ms a read, and answers hundredths since the
    // start. With pacing by readings no time is answered, and Reading moves the machine on
    // instead.
    machine_.Advance(1);
    if (byReadings_) {
      return std::nullopt;
    }
    return machine_.Now() / 10;
  }
  void Reading(const TimeOfDay& t) override {
    if (!byReadings_) {
      return;
    }
    const std::uint64_t reading = HundredthsOfDay(t);
    // The first reading only ties the record's clock to the machine's present time; later ones are
    // measured from that pair.
    if (!anchored_) {
      anchored_ = true;
      anchorReading_ = reading;
      anchorMs_ = machine_.Now();
      return;
    }
    // Adding a day before the remainder carries the difference over midnight. Anchored at
    // 23:59:59.00 and 50 ms, a reading of 00:00:01.00 gives (100 + 8640000 - 8639900) % 8640000 =
    // 200 hundredths, so due is 50 + 2000 = 2050 ms.
    const std::uint64_t due =
        anchorMs_ + 10 * ((reading + kHundredthsPerDay - anchorReading_) % kHundredthsPerDay);
    // Reads and empty polls have moved time on already, perhaps past due; virtual time never goes
    // back, and the unsigned difference would wrap.
    if (due > machine_.Now()) {
      machine_.Advance(due - machine_.Now());
    }
  }
  void Polled(bool bufferEmpty) override {
    // As in Machine::PollKeys, a poll that found a key costs no time.
    if (bufferEmpty) {
      machine_.Advance(1);
    }
  }
  void Waited(std::uint64_t ms) override { machine_.Advance(ms); }

 private:
  Machine& machine_;
  bool byReadings_;
  bool anchored_ = false;
  std::uint64_t anchorReading_ = 0;  // hundredths of the day
  std::uint64_t anchorMs_ = 0;
};

}  // namespace

int RunHeadless(std::span<const std::string> args, std::span<const Program> programs,
                std::ostream& out, std::ostream& err) {
  // Answered as the programs answer them: first, whatever follows.
  if (!args.empty()) {
    std::string name = "headless";
    std::string first = args[0];
    char* argv[] = {name.data(), first.data()};
    const std::string help = std::string(kUsage) + "\n" + std::string(kHelp);
    if (const auto status = AnswerHelpOrVersion(2, argv, name, help, out)) {
      return *status;
    }
  }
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
  if (!options.places.empty() && !program->dataPlaces) {
    err << "headless: " << options.program << " does not use the data places (--places)\n";
    return kUsageError;
  }

  // Without --keys the script stays empty, and the machine's first wait that finds no input ends
  // the run with 125.
  Script script;
  if (!options.keys.empty()) {
    std::string text;
    std::string problem;
    if (std::string why = ReadTextFile(options.keys, kMaxScriptBytes, text); !why.empty()) {
      err << "headless: cannot read the key script " << options.keys << ": " << why << "\n";
      return kUsageError;
    }
    if (!ParseScript(text, script, problem)) {
      err << "headless: " << options.keys << ": " << problem << "\n";
      return kUsageError;
    }
    // Looked for before the run, since the shots would otherwise go to the default, the current
    // directory.
    for (const ScriptItem& item : script.items) {
      if (item.kind == ScriptItem::Kind::kShot && !options.shotsGiven) {
        err << "headless: " << options.keys << ": line " << item.line
            << ": a shot needs --shots DIR to go to\n";
        return kUsageError;
      }
    }
  }
  RecordedRun taped("headless", options.program, err);
  if (!options.replay.empty()) {
    if (!taped.ReplayFrom(options.replay)) {
      return kUsageError;
    }
    // The recorded argument is used for the run, so the command line may leave it out or repeat it
    // but not change it.
    const std::string& recorded = taped.Replayed().argument;
    if (options.hasArgument && options.argument != recorded) {
      err << "headless: " << options.replay << " was recorded with the argument '" << recorded
          << "'\n";
      return kUsageError;
    }
    options.argument = recorded;
  }
  if (!options.record.empty()) {
    if (const int refused = taped.RecordToFile(options.record, options.argument, false);
        refused != 0) {
      return refused;
    }
  }
  std::error_code ec;
  // Has to come before the Machine is built, whose constructor already writes shots due at time 0.
  // A failure here is left to show when a shot cannot be written.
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
  HeadlessTitle title(machine);
  DiskFileService disk;
  std::optional<PlacedFileService> placed;
  if (!options.places.empty()) {
    PlaceSources sources = PlaceSources::OfProcess();
    sources.programDir = std::filesystem::absolute(options.places, ec).lexically_normal().string();
    placed.emplace(disk, FindDataPlaces(sources));
  }
  // The cast gives both arms one type, so the reference is to the chosen service itself and not to
  // a copy.
  FileService& files = placed ? static_cast<FileService&>(*placed) : disk;
  StreamTextScreen text(out, err);
  const Backend machineBackend{display, keys, speaker, clock, files, text, &title};

  // The program's platform outlives its run: the machine's screen is its framebuffer.
  HeadlessPace pace(machine, taped.ReplaysARealClock());
  Platform platform(taped.Wrap(machineBackend, &pace, [&machine] { return machine.Now(); }),
                    options.argument);
  const int status = RunProgram(platform, [&] { return program->run(platform); });
  // A replay that left its record writes no screen, speaker or sound file; shots taken during the
  // run have been written by then.
  if (!taped.End(status)) {
    return kReplayMismatch;
  }

  // Each output below is tried even after another has failed, and whatever status the run ended
  // with.
  bool written = !machine.ShotFailed();
  if (!options.screen.empty()) {
    std::string problem;
    if (!WriteScreenPng(options.screen, machine.FinalScreen(), problem)) {
      err << "headless: cannot write " << options.screen << ": " << problem << "\n";
      written = false;
    }
  }
  if (!options.speaker.empty()) {
    // A stream need not set errno when it fails, so it is cleared first and an old value is not
    // reported as the reason.
    errno = 0;
    std::ofstream log(options.speaker, std::ios::binary | std::ios::trunc);
    for (const std::string& line : machine.SpeakerLog())
      log << line << '\n';
    log.flush();
    if (!log) {
      err << "headless: cannot write " << options.speaker << ": "
          << (errno != 0 ? std::strerror(errno) : "the write failed") << "\n";
      written = false;
    }
  }
  if (!options.sound.empty()) {
    std::string problem;
    if (!WriteSoundWav(options.sound, machine.SpeakerChanges(), problem)) {
      err << "headless: cannot write " << options.sound << ": " << problem << "\n";
      written = false;
    }
  }
  // A failed output replaces the program's own status, a nonzero one included.
  return written ? taped.Status(status) : kOutputError;
}

}  // namespace platform::headless
