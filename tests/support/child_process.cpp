/*
 * Starts child processes with posix_spawnp, exchanges lines with them over pipes under time
 * limits, and builds a virtual X display and window queries on top. VirtualDisplay keeps an Xvfb
 * process as a member and learns its display number through the extra pipe. The window helpers run
 * xdotool through OutputOn, which puts that display's name in the child's environment. A
 * descriptor or process id of -1 stands for "none" throughout, which is what lets cleanup run in
 * any state.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

// Resetting the descriptor to -1 makes a second call harmless, as when CloseInput is followed by
// the destructor. Otherwise a number the system had since reused could be closed.
void ClosePipe(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

// An inherited entry is dropped if its name is in either list, and the additions follow at the
// end. With DISPLAY=:0 inherited and DISPLAY=:5 added, the child gets only DISPLAY=:5, never two
// entries of one name from that pair.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& added,
                                           const std::vector<std::string>& removed) {
  std::vector<std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = std::find(removed.begin(), removed.end(), name) != removed.end();
    for (const std::string& a : added) {
      replaced = replaced || a.substr(0, a.find('=')) == name;
    }
    if (!replaced) {
      merged.push_back(entry);
    }
  }
  merged.insert(merged.end(), added.begin(), added.end());
  return merged;
}

// The pointers lead into the strings' own storage, so the vector passed in must stay alive and
// unchanged while they are used. The closing null is how exec-style calls find the end of the
// list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int extra[2] = {-1, -1};
  // Close-on-exec keeps the pipe ends themselves out of the child; the copies that dup2 makes
  // under the wanted numbers do not carry the flag. A child that inherited the write end of its
  // own input would never see that input end.
  if ((options.pipeInput && pipe2(in, O_CLOEXEC) != 0) ||
      (options.pipeOutput && pipe2(out, O_CLOEXEC) != 0) ||
      (options.extraOutputFd >= 0 && pipe2(extra, O_CLOEXEC) != 0)) {
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.pipeInput) {
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (options.pipeOutput) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  }
  if (!options.errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  if (options.extraOutputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, extra[1], options.extraOutputFd);
  }
  // posix_spawnp takes pointers to non-const characters, so the arguments are copied into strings
  // that live until the call is over.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(options.environment, options.unset);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = -1;
  // The program is looked up on PATH. On failure pid_ stays -1, which is what Started() tests.
  if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends. While it held a write end, reading the output would not
  // reach end of file after the child had exited.
  ClosePipe(in[0]);
  ClosePipe(out[1]);
  ClosePipe(extra[1]);
  input_ = in[1];
  output_ = out[0];
  extra_ = extra[0];
}

ChildProcess::~ChildProcess() {
  ClosePipe(input_);
  if (pid_ > 0) {
    // A child already collected by Wait has pid_ at -1 and is not signalled, since its number may
    // belong to another process by then. The waitpid after the kill leaves no zombie.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ClosePipe(output_);
  ClosePipe(extra_);
}

void ChildProcess::Write(const std::string& bytes) {
  if (input_ >= 0) {
    // Writing to a child that has closed its input would otherwise raise SIGPIPE and end the
    // calling process. The setting holds for the whole process from here on.
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] ssize_t n = write(input_, bytes.data(), bytes.size());
  }
}

void ChildProcess::CloseInput() {
  ClosePipe(input_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
  return ReadLineFrom(output_, outputPending_, timeoutMs);
}

std::optional<std::string> ChildProcess::ReadExtraLine(int timeoutMs) {
  return ReadLineFrom(extra_, extraPending_, timeoutMs);
}

// Bytes beyond the first newline stay in `pending` for the next call: after reading "a\nbc" the
// answer is "a" and "bc" is kept. One deadline covers the whole line, however many reads it takes.
std::optional<std::string> ChildProcess::ReadLineFrom(int fd, std::string& pending, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // Buffered text is searched before the time and descriptor are checked, so lines already
    // received are still handed out with a timeout of 0.
    std::size_t end = pending.find('\n');
    if (end != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (fd < 0 || left <= 0) {
      return std::nullopt;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) {
      return std::nullopt;
    }
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    // Zero is the end of the stream. Text left without a newline stays in `pending` and is not
    // reported as a line.
    if (n <= 0) {
      return std::nullopt;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

// Polls every 5 ms, with at least one check even for a timeout of 0. A timeout leaves the child
// running and pid_ set, so Wait can be called again; the destructor does the killing.
std::optional<int> ChildProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) {
    return std::nullopt;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // A child ended by a signal answers 128 plus its number, as shells do: SIGKILL, 9, gives
      // 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A timeout also answers -1, and the child is killed as it goes out of scope.
int RunToEnd(const std::vector<std::string>& argv, int timeoutMs) {
  ChildProcess child(argv, {});
  if (!child.Started()) {
    return -1;
  }
  return child.Wait(timeoutMs).value_or(-1);
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  // -displayfd has the server pick a free display and write its number once it is ready.
  constexpr int kDisplayFd = 3;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  ChildProcess::Options options;
  options.extraOutputFd = kDisplayFd;
  // -noreset: the server would otherwise start afresh whenever its last client leaves, and
  // refuse the next one meanwhile.
  server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(kDisplayFd),
                                           "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                  options);
  if (!server_->Started()) {
    problem_ = "Xvfb could not be started (is the xvfb package installed?)";
    server_.reset();
    return;
  }
  std::optional<std::string> number = server_->ReadExtraLine(15000);
  if (!number || number->empty()) {
    problem_ = "Xvfb did not start a display";
    server_.reset();
    return;
  }
  // Set last, because Running() goes by the name: it stays empty on both failure paths above.
  name_ = ":" + *number;
}

VirtualDisplay::~VirtualDisplay() = default;

std::vector<std::string> WindowEnvironment(const VirtualDisplay& x) {
  return {"DISPLAY=" + x.Name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
          "LSAN_OPTIONS=detect_leaks=0"};
}

std::vector<std::string> OutputOn(const VirtualDisplay& x, const std::vector<std::string>& argv) {
  ChildProcess::Options options;
  options.environment = {"DISPLAY=" + x.Name()};
  options.pipeOutput = true;
  ChildProcess child(argv, options);
  std::vector<std::string> lines;
  // The 20 seconds apply to each line, not to the whole run.
  while (std::optional<std::string> line = child.ReadLine(20000)) {
    lines.push_back(*line);
  }
  child.Wait(20000);
  return lines;
}

WindowGeometry GeometryOf(const VirtualDisplay& x, const std::string& window) {
  std::map<std::string, int> values;
  for (const std::string& line : OutputOn(x, {"xdotool", "getwindowgeometry", "--shell", window})) {
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) {
      values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    }
  }
  // A key missing from the output reads as 0, because the map creates it on access.
  return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

std::string FocusedWindow(const VirtualDisplay& x, const std::string& name) {
  // With --sync the search blocks until a window matches, so OutputOn's time limits are what end a
  // fruitless one.
  std::vector<std::string> found =
      OutputOn(x, {"xdotool", "search", "--sync", "--onlyvisible", "--name", name});
  if (found.empty()) {
    return {};
  }
  OutputOn(x, {"xdotool", "windowfocus", "--sync", found.front()});
  return found.front();
}

std::vector<std::string> LinesUntilTheEnd(ChildProcess& child, bool extra) {
  std::vector<std::string> lines;
  while (std::optional<std::string> line =
             extra ? child.ReadExtraLine(1000) : child.ReadLine(1000)) {
    lines.push_back(*line);
  }
  return lines;
}

std::string TitleOf(const VirtualDisplay& x, const std::string& window) {
  const std::vector<std::string> lines = OutputOn(x, {"xdotool", "getwindowname", window});
  return lines.empty() ? std::string() : lines.front();
}

bool TitleBecomes(const VirtualDisplay& x, const std::string& window, const std::string& title) {
  // The sleeps add up to 10 seconds (400 times 25 ms), and each try also runs xdotool once.
  for (int tries = 0; tries < 400; ++tries) {
    if (TitleOf(x, window) == title) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// `colour` indexes the palette unchecked. Components 0x12, 0x34 and 0x56 give 0x123456.
unsigned long PaletteRgb(int colour) {
  const platform::Rgb& c = platform::kPalette[colour];
  return static_cast<unsigned long>(c.r) << 16 | static_cast<unsigned long>(c.g) << 8 | c.b;
}

}  // namespace testing_support
