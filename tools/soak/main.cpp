// soak [--runs N] [--saves N] [--jobs N] [--user NAME] [--report-only] HEADLESS DATADIR
//
// Kills the game while it writes its hiscore file, and each editor while it saves, with SIGKILL
// at random moments, many times over, in an ordinary directory and in one that takes no new
// names; after each kill the file must be one of the versions the run wrote (or the one it
// started with) and nothing else may be left in the directory, but a whole version under a
// temporary name that the next save removes (a kill between naming a save and renaming it over
// the target, the one gap Linux leaves). HEADLESS is the headless runner,
// DATADIR the data set; a run saves --saves times (48 unless told). Ends with 1 when a bad file
// or a leftover was found (0 with --report-only), 2 when the soak itself cannot run.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_service.h"
#include "soak/child.h"
#include "soak/scripts.h"

namespace fs = std::filesystem;

namespace {

using soak::Program;

constexpr int kFaultsFound = 1;
constexpr int kCannotSoak = 2;
// The runner's status when the script is used up while the program waits for a key.
constexpr int kScriptUsedUp = 125;
constexpr std::size_t kExamplesShown = 3;
constexpr int kWholeRuns = 15;

struct Options {
  int runs = 1000;
  int saves = soak::kMaxSaves;
  int jobs = 1;
  std::string user = "nobody";
  bool reportOnly = false;
  std::string headless;
  std::string data;
};

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

std::string ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail("cannot read " + path + ": " + std::strerror(errno));
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    Fail("cannot write " + path + ": " + std::strerror(errno));
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      close(fd);
      Fail("cannot write " + path + ": " + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 || chmod(path.c_str(), mode) != 0) {
    Fail("cannot write " + path + ": " + std::strerror(errno));
  }
}

void MakeDirectory(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0) {
    Fail("cannot make " + path + ": " + std::strerror(errno));
  }
}

// Runs task(0) .. task(count - 1) on `jobs` threads; the first exception is thrown again.
template <typename Task>
void InParallel(int jobs, std::size_t count, const Task& task) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorMutex;
  std::vector<std::thread> workers;
  for (int w = 0; w < std::max(1, jobs); ++w) {
    workers.emplace_back([&] {
      for (std::size_t i; !failed && (i = next++) < count;) {
        try {
          task(i);
        } catch (...) {
          const std::lock_guard lock(errorMutex);
          if (!failed.exchange(true)) {
            error = std::current_exception();
          }
        }
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  if (error) {
    std::rethrow_exception(error);
  }
}

// One case: a program in an ordinary directory, or in one that takes no new names.
struct Case {
  const Program* program;
  bool noNewNames;

  std::string Name() const { return program->name + (noNewNames ? " no-new-names" : " ordinary"); }
  std::string Slug() const { return program->name + (noNewNames ? "-no-new-names" : "-ordinary"); }
};

// What a run left in its directory.
struct Found {
  int version = -1;    // the index of the version the target holds; -1 for none
  std::string target;  // what the target was, when it is none of them
  std::vector<std::string> leftovers;
};

struct CaseFigures {
  int runs = 0;
  int killed = 0;
  int bad = 0;
  int named = 0;  // runs that left a whole version under a temporary name, gone at the next save
  int leftovers = 0;
  std::set<int> versionsSeen;
  std::vector<std::pair<std::size_t, std::string>> faults;  // by run
  double runSeconds = 0;
};

class Soak {
 public:
  explicit Soak(Options options) : options_(std::move(options)) {}

  ~Soak() {
    if (!root_.empty()) {
      RemoveTree(root_);
    }
  }

  int Run() {
    Prepare();
    for (const Program& program : soak::Programs()) {
      FindVersions(program);
    }
    std::cout << "soak: " << options_.runs << " runs per case, " << options_.jobs
              << " at a time, each program saving " << options_.saves << " times a run\n";
    std::vector<CaseFigures> figures;
    std::vector<Case> cases;
    for (const Program& program : soak::Programs()) {
      for (const bool noNewNames : {false, true}) {
        cases.push_back({&program, noNewNames});
        figures.push_back(SoakCase(cases.back()));
      }
    }
    return Report(cases, figures);
  }

 private:
  void Prepare() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tolvo-soak.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      Fail("cannot make a directory in " + fs::path(pattern).parent_path().string() + ": " +
           std::strerror(errno));
    }
    root_ = pattern;
    // The unprivileged user must reach the runner, the scripts and the run directories.
    if (chmod(root_.c_str(), 0755) != 0) {
      Fail("cannot open up " + root_);
    }
    runner_ = root_ + "/headless";
    WriteFile(runner_, ReadFile(options_.headless), 0755);
    MakeDirectory(root_ + "/keys", 0755);
    MakeDirectory(root_ + "/runs", 0755);

    for (const fs::directory_entry& entry : fs::directory_iterator(options_.data)) {
      const std::string name = entry.path().filename().string();
      // The player's own hiscore file may be there too; it is no part of the data set.
      const bool madeByAProgram = std::ranges::any_of(
          soak::Programs(),
          [&](const Program& program) { return program.seed.empty() && program.target == name; });
      if (entry.is_regular_file() && name.front() != '.' && !madeByAProgram) {
        data_[name] = ReadFile(entry.path().string());
      }
    }
    if (data_.empty()) {
      Fail("no data files in " + options_.data);
    }

    if (geteuid() == 0) {
      // Root writes into any directory: the case without new names runs as another user.
      const passwd* user = getpwnam(options_.user.c_str());
      if (user == nullptr || user->pw_uid == 0) {
        Fail("no unprivileged user " + options_.user);
      }
      unprivileged_ = {true, user->pw_uid, user->pw_gid};
    }
  }

  // The directories are opened up again first: as a user other than root the soak cannot
  // empty a directory that takes no new names.
  static void RemoveTree(const std::string& path) {
    std::error_code ignored;
    chmod(path.c_str(), 0755);
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        chmod(it->path().c_str(), 0755);
      }
    }
    fs::remove_all(path, ignored);
  }

  std::string KeysFile(const Program& program, int saves, bool end) {
    const std::string path =
        root_ + "/keys/" + program.name + "-" + (end ? "all" : std::to_string(saves)) + ".txt";
    if (!fs::exists(path)) {
      WriteFile(path, program.script(saves, end), 0644);
    }
    return path;
  }

  // Makes the directory a run starts in: the data set for the game, the target holding
  // `start` when given.
  void MakeRunDirectory(const Case& c, const std::string& dir,
                        const std::optional<std::string>& start) const {
    MakeDirectory(dir, 0755);
    std::vector<std::pair<std::string, const std::string*>> files;
    if (c.program->playsInDataSet) {
      for (const auto& [name, bytes] : data_) {
        files.emplace_back(name, &bytes);
      }
    }
    if (start) {
      files.emplace_back(c.program->target, &*start);
    }
    for (const auto& [name, bytes] : files) {
      const std::string path = dir + "/" + name;
      WriteFile(path, *bytes, 0644);
      // The game opens its data files for writing too, as every file of records.
      if (c.noNewNames && unprivileged_.change &&
          chown(path.c_str(), unprivileged_.uid, unprivileged_.gid) != 0) {
        Fail("cannot give " + path + " to " + options_.user + ": " + std::strerror(errno));
      }
    }
    // Owned by root, the directory takes no new names from the user the program runs as.
    if (c.noNewNames && !unprivileged_.change && chmod(dir.c_str(), 0555) != 0) {
      Fail("cannot close " + dir + ": " + std::strerror(errno));
    }
  }

  std::set<std::string> ExpectedNames(const Program& program) const {
    std::set<std::string> names = {program.target};
    if (program.playsInDataSet) {
      for (const auto& entry : data_) {
        names.insert(entry.first);
      }
    }
    return names;
  }

  // One run in a directory of its own, killed after `killAfter` when given; `inspect` sees
  // the directory before it goes.
  template <typename Inspect>
  soak::Outcome RunOnce(const Case& c, const std::string& slug, const std::string& keys,
                        const std::optional<std::string>& start,
                        std::optional<std::chrono::nanoseconds> killAfter, const Inspect& inspect) {
    const std::string dir = root_ + "/runs/" + slug;
    MakeRunDirectory(c, dir, start);
    soak::Launch launch;
    launch.command = {runner_, "--keys", keys, c.program->name};
    if (c.program->targetIsArg) {
      launch.command.push_back(c.program->target);
    }
    launch.directory = dir;
    launch.errorFile = dir + ".err";
    if (c.noNewNames) {
      launch.as = unprivileged_;
    }
    const soak::Outcome outcome = soak::RunChild(launch, killAfter);
    inspect(outcome, dir, ReadFile(launch.errorFile));
    RemoveTree(dir);
    unlink(launch.errorFile.c_str());
    return outcome;
  }

  Found Look(const Program& program, const std::string& dir) const {
    Found found;
    const std::set<std::string> expected = ExpectedNames(program);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (!expected.contains(name)) {
        found.leftovers.push_back(name);
      }
    }
    std::sort(found.leftovers.begin(), found.leftovers.end());
    const std::string target = dir + "/" + program.target;
    if (!fs::exists(fs::symlink_status(target))) {
      found.target = "missing";
      return found;
    }
    const std::string bytes = ReadFile(target);
    const std::vector<std::string>& versions = versions_.at(program.name);
    for (std::size_t k = 0; k < versions.size(); ++k) {
      if (bytes == versions[k]) {
        found.version = static_cast<int>(k);
        return found;
      }
    }
    found.target = std::to_string(bytes.size()) + " bytes, none of the versions";
    return found;
  }

  static std::string FirstLine(const std::string& text) {
    return text.empty() ? "nothing on standard error" : text.substr(0, text.find('\n'));
  }

  // The versions a run's target goes through: versions[k] after k saves. The runs are
  // deterministic, so version k is what an uninterrupted run of the first k saves leaves.
  void FindVersions(const Program& program) {
    const Case ordinary{&program, false};
    std::string first;
    if (program.seed.empty()) {
      // The program makes the file itself before its first save.
      RunReference(ordinary, 0, std::nullopt, first);
    } else if (data_.contains(program.seed)) {
      first = data_.at(program.seed);
    } else {
      Fail("no " + program.seed + " in " + options_.data);
    }
    std::vector<std::string> versions(static_cast<std::size_t>(options_.saves) + 1);
    versions[0] = first;
    InParallel(options_.jobs, versions.size() - 1, [&](std::size_t i) {
      RunReference(ordinary, static_cast<int>(i) + 1, first, versions[i + 1]);
    });
    const std::set<std::string> distinct(versions.begin(), versions.end());
    if (distinct.size() < 2) {
      Fail(program.name + "'s script saves nothing new");
    }
    versions_[program.name] = std::move(versions);
  }

  void RunReference(const Case& c, int saves, const std::optional<std::string>& start,
                    std::string& version) {
    const std::string what =
        "the reference run of " + c.program->name + " to save " + std::to_string(saves);
    RunOnce(c, c.Slug() + "-ref" + std::to_string(saves), KeysFile(*c.program, saves, false), start,
            std::nullopt,
            [&](const soak::Outcome& outcome, const std::string& dir, const std::string& err) {
              if (outcome.status != kScriptUsedUp) {
                Fail(what + " ended with status " + std::to_string(outcome.status) + ": " +
                     FirstLine(err));
              }
              const std::string target = dir + "/" + c.program->target;
              if (!fs::exists(target)) {
                Fail(what + " left no " + c.program->target);
              }
              version = ReadFile(target);
            });
  }

  // Whole runs in the case's directory: they must end with the last version and leave nothing
  // behind. How long they take bounds the moments of the kills.
  double TimeWholeRuns(const Case& c) {
    const std::vector<std::string>& versions = versions_.at(c.program->name);
    const std::string keys = KeysFile(*c.program, options_.saves, true);
    {
      // The case is what it says: the program's user can, or cannot, make new files there.
      const std::string dir = root_ + "/runs/" + c.Slug() + "-probe";
      MakeRunDirectory(c, dir, versions[0]);
      const bool canMake =
          soak::CanMakeFileIn(dir, c.noNewNames ? unprivileged_ : soak::Identity{});
      RemoveTree(dir);
      if (canMake == c.noNewNames) {
        Fail("the directory of " + c.Name() + (canMake ? " takes" : " does not take") +
             " new names");
      }
    }
    // Enough of them for the median to stand against a few slowed by the machine's other work.
    std::vector<double> took(static_cast<std::size_t>(std::max(options_.jobs * 2, kWholeRuns)));
    InParallel(options_.jobs, took.size(), [&](std::size_t i) {
      const soak::Outcome outcome = RunOnce(
          c, c.Slug() + "-whole" + std::to_string(i), keys, versions[0], std::nullopt,
          [&](const soak::Outcome& o, const std::string& dir, const std::string& err) {
            const std::string what = "an uninterrupted run of " + c.Name();
            if (o.status != 0) {
              Fail(what + " ended with status " + std::to_string(o.status) + ": " + FirstLine(err));
            }
            const Found found = Look(*c.program, dir);
            if (found.version != options_.saves || !found.leftovers.empty()) {
              Fail(what + " did not end with its last version alone (" + c.program->target +
                   (found.version < 0 ? " " + found.target
                                      : " version " + std::to_string(found.version)) +
                   ", " + std::to_string(found.leftovers.size()) + " other files)");
            }
          });
      took[i] = outcome.took.count();
    });
    std::sort(took.begin(), took.end());
    return took[took.size() / 2];
  }

  // A kill between giving a finished save its temporary name and renaming it over the target
  // (one system call apart) leaves a whole version under that name: the next save of the
  // target removes it. Anything else left is a leftover.
  bool TakenByTheNextSave(const Program& program, const std::string& dir, const Found& found) {
    const std::string prefix = "." + program.target + ".";
    const std::vector<std::string>& versions = versions_.at(program.name);
    for (const std::string& name : found.leftovers) {
      if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) ||
          std::find(versions.begin(), versions.end(), ReadFile(dir + "/" + name)) ==
              versions.end()) {
        return false;
      }
    }
    platform::DiskFileService disk;
    std::unique_ptr<platform::OpenFile> file;
    const std::string target = dir + "/" + program.target;
    const std::string bytes = ReadFile(target);
    if (disk.Open(target, platform::OpenMode::kReplace, file) != 0 ||
        file->Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) != 0 ||
        file->Close() != 0) {
      return false;
    }
    return Look(program, dir).leftovers.empty();
  }

  CaseFigures SoakCase(const Case& c) {
    CaseFigures figures;
    figures.runSeconds = TimeWholeRuns(c);
    const std::vector<std::string>& versions = versions_.at(c.program->name);
    const std::string keys = KeysFile(*c.program, options_.saves, true);
    const auto span = std::chrono::duration<double>(figures.runSeconds);
    std::mutex mutex;
    InParallel(options_.jobs, static_cast<std::size_t>(options_.runs), [&](std::size_t i) {
      thread_local std::mt19937_64 random{std::random_device{}()};
      const auto killAfter = std::chrono::duration_cast<std::chrono::nanoseconds>(
          span * std::uniform_real_distribution<double>(0, 1)(random));
      RunOnce(c, c.Slug() + "-" + std::to_string(i), keys, versions[0], killAfter,
              [&](const soak::Outcome& outcome, const std::string& dir, const std::string& err) {
                Found found = Look(*c.program, dir);
                // A run the kill missed must have ended well.
                if (!outcome.killed && (outcome.status != 0 || found.version != options_.saves)) {
                  found.version = -1;
                  found.target = "ended with status " + std::to_string(outcome.status) + " (" +
                                 FirstLine(err) + ")";
                }
                const std::lock_guard lock(mutex);
                ++figures.runs;
                figures.killed += outcome.killed ? 1 : 0;
                if (found.version < 0) {
                  ++figures.bad;
                  figures.faults.emplace_back(i, c.program->target + " " + found.target);
                } else {
                  figures.versionsSeen.insert(found.version);
                }
                if (!found.leftovers.empty() && TakenByTheNextSave(*c.program, dir, found)) {
                  ++figures.named;
                } else if (!found.leftovers.empty()) {
                  ++figures.leftovers;
                  std::string names;
                  for (const std::string& name : found.leftovers) {
                    names += " " + name;
                  }
                  figures.faults.emplace_back(i, "left" + names);
                }
              });
    });
    return figures;
  }

  int Report(const std::vector<Case>& cases, const std::vector<CaseFigures>& figures) const {
    std::cout << std::left << std::setw(24) << "case" << std::right << std::setw(8) << "run ms"
              << std::setw(7) << "runs" << std::setw(14) << "kills landed" << std::setw(11)
              << "bad files" << std::setw(11) << "leftovers" << std::setw(16) << "versions seen"
              << std::setw(14) << "named at kill"
              << "\n";
    int bad = 0;
    int leftovers = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const CaseFigures& f = figures[i];
      std::ostringstream seen;
      const std::vector<std::string>& versions = versions_.at(cases[i].program->name);
      seen << f.versionsSeen.size() << "/"
           << std::set<std::string>(versions.begin(), versions.end()).size();
      std::cout << std::left << std::setw(24) << cases[i].Name() << std::right << std::setw(8)
                << std::fixed << std::setprecision(1) << f.runSeconds * 1000 << std::setw(7)
                << f.runs << std::setw(14) << f.killed << std::setw(11) << f.bad << std::setw(11)
                << f.leftovers << std::setw(16) << seen.str() << std::setw(14) << f.named << "\n";
      bad += f.bad;
      leftovers += f.leftovers;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
      std::vector<std::pair<std::size_t, std::string>> faults = figures[i].faults;
      std::sort(faults.begin(), faults.end());
      faults.resize(std::min(faults.size(), kExamplesShown));
      for (const auto& [run, fault] : faults) {
        std::cout << "  " << cases[i].Name() << ", run " << run << ": " << fault << "\n";
      }
    }
    const bool faults = bad > 0 || leftovers > 0;
    std::cout << "soak: " << bad << " bad files, " << leftovers << " runs with leftovers"
              << (faults && options_.reportOnly ? " (only reported)" : "") << "\n";
    return faults && !options_.reportOnly ? kFaultsFound : 0;
  }

  Options options_;
  std::string root_;
  std::string runner_;
  std::map<std::string, std::string> data_;
  soak::Identity unprivileged_;
  std::map<std::string, std::vector<std::string>> versions_;
};

int Usage() {
  std::cerr << "usage: soak [--runs N] [--saves N] [--jobs N] [--user NAME] [--report-only] "
               "HEADLESS DATADIR\n";
  return kCannotSoak;
}

std::optional<int> Count(const std::string& text) {
  try {
    std::size_t used = 0;
    const int n = std::stoi(text, &used);
    if (used == text.size() && n > 0) {
      return n;
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((arg == "--runs" || arg == "--saves" || arg == "--jobs") && hasValue) {
      const std::optional<int> n = Count(argv[++i]);
      if (!n || (arg == "--saves" && *n > soak::kMaxSaves)) {
        return Usage();
      }
      (arg == "--runs" ? options.runs : arg == "--saves" ? options.saves : options.jobs) = *n;
    } else if (arg == "--user" && hasValue) {
      options.user = argv[++i];
    } else if (arg == "--report-only") {
      options.reportOnly = true;
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) {
    return Usage();
  }
  options.headless = paths[0];
  options.data = paths[1];
  umask(022);
  try {
    Soak soak(options);
    return soak.Run();
  } catch (const std::exception& e) {
    std::cerr << "soak: " << e.what() << "\n";
    return kCannotSoak;
  }
}
