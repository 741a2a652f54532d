/*
 * Runs a program or a function in a forked child and follows it to its end. The constructor
 * prepares descriptors, arguments and environment before the fork; the child then wires its
 * streams, changes user and directory, and execs or calls the function. A separate close-on-exec
 * pipe tells the parent how that went: a closed pipe means started, a Report means a step failed.
 * After that the caller exchanges lines with the child and waits for it or kills it. A positive
 * pid_ marks a child not yet reaped, and Reaped clears it, so a stale pid is never signalled.
 */
#include "child_process/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace child_process {

namespace {

// Resetting to -1 makes a second call harmless. Closing the old number again could hit an
// unrelated file that has since been given it.
void CloseFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

// Our own environment without the names that are removed or set anew, followed by the added
// entries. With A=1 inherited and A=2 added the child sees just A=2, and a name both removed and
// added ends up set.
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

// The pointers lead into the given strings, which must stay alive and unchanged until the exec.
// The null at the end is what execve stops at.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// The paths to try for a program, in order: its name when that has a slash, else the name in
// each directory of our $PATH (an empty one being the current directory).
std::vector<std::string> ProgramPaths(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    return {name};
  }
  // This is the PATH of our own process. One given in the options reaches the child's environment
  // but has no part in this search.
  const char* path = std::getenv("PATH");
  const std::string directories = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> paths;
  std::size_t start = 0;
  for (;;) {
    // For the last directory end is npos, and substr then takes all that is left. A PATH of
    // ":/bin" gives "./ls" and "/bin/ls" for ls.
    const std::size_t end = directories.find(':', start);
    const std::string directory = directories.substr(start, end - start);
    paths.push_back((directory.empty() ? std::string(".") : directory) + "/" + name);
    if (end == std::string::npos) {
      return paths;
    }
    start = end + 1;
  }
}

// The monotonic clock does not jump when the system time is set, and it is the one KillAfter
// sleeps on.
timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

// Carries whole seconds over, as tv_nsec must stay below 1000000000: 900000000 plus a delay of 200
// ms is 1100000000, so one second more and 100000000. The delay must not be negative.
timespec After(const timespec& start, std::chrono::nanoseconds delay) {
  const long long ns = start.tv_nsec + delay.count();
  timespec at = start;
  at.tv_sec += static_cast<time_t>(ns / 1000000000);
  at.tv_nsec = static_cast<long>(ns % 1000000000);
  return at;
}

// The nanosecond part may be negative and the sum still comes out right: from 1.9 s to 2.1 s is 1
// s less 800 ms, so 200 ms.
std::chrono::nanoseconds Between(const timespec& from, const timespec& to) {
  return std::chrono::seconds(to.tv_sec - from.tv_sec) +
         std::chrono::nanoseconds(to.tv_nsec - from.tv_nsec);
}

// What a child that could not go on tells its parent before it ends: the step and its errno.
enum Step : int { kWiring = 1, kUser, kDirectory, kProgram };
// Small enough for a pipe to pass in one piece, so the parent takes anything shorter as no report.
// Step 0 is none of the child's steps.
struct Report {
  int step = 0;
  int error = 0;
};

// In the child: from the fork to the exec only plain system calls, as the parent may have
// threads whose locks the child's copy would never see released.
[[noreturn]] void Fail(int reportFd, Step step, int status) {
  // errno must still be the failed call's, so nothing may come between that call and this one.
  const Report report{step, errno};
  [[maybe_unused]] const ssize_t n = write(reportFd, &report, sizeof report);
  // _exit skips the exit handlers and does not flush the stdio buffers copied from the parent,
  // which would write their contents twice.
  _exit(status);
}

struct Wiring {
  int from;
  int to;
};

// `fd`, moved above `floor` when it is not, so that no descriptor the child is given is one of
// the numbers it wires them to.
int Above(int fd, int floor) {
  if (fd < 0 || fd > floor) {
    return fd;
  }
  // The lowest free number above the floor is taken. With floor 2, a pipe end that got number 1
  // because our stdout was closed moves to 3 or higher.
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, floor + 1);
  close(fd);
  return moved;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options)
    : ChildProcess(&argv, nullptr, options) {}

ChildProcess::ChildProcess(const std::function<int()>& body, const Options& options)
    : ChildProcess(nullptr, &body, options) {}

// One of argv and body is set and the other is null, which decides between exec and call. A
// descriptor that is not wanted stays -1 throughout.
ChildProcess::ChildProcess(const std::vector<std::string>* argv, const std::function<int()>* body,
                           const Options& options) {
  // Everything the child needs is made here, before the fork.
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int extra[2] = {-1, -1};
  int report[2] = {-1, -1};
  int null = -1;
  int error = -1;
  const auto giveUp = [&](std::string why) {
    // The message is built before the closes, as they may change errno.
    problem_ = std::move(why) + ": " + std::strerror(errno);
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &extra[0], &extra[1], &report[0], &report[1],
                    &null, &error}) {
      CloseFd(*fd);
    }
  };
  // With O_CLOEXEC the exec closes these in the child, while the copies dup2 makes stay open. The
  // report pipe depends on it: its closing is the sign of success.
  if ((options.pipeInput && pipe2(in, O_CLOEXEC) != 0) ||
      (options.pipeOutput && pipe2(out, O_CLOEXEC) != 0) ||
      (options.extraOutputFd >= 0 && pipe2(extra, O_CLOEXEC) != 0) ||
      pipe2(report, O_CLOEXEC) != 0) {
    giveUp("cannot make a pipe");
    return;
  }
  if (!options.pipeInput || (!options.pipeOutput && options.discardOutput)) {
    // Opened for both directions, as the one descriptor can serve as the child's input and its
    // output.
    null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) {
      giveUp("cannot open /dev/null");
      return;
    }
  }
  if (!options.errorFile.empty()) {
    const int append = options.truncateErrorFile ? O_TRUNC : O_APPEND;
    error = open(options.errorFile.c_str(), O_WRONLY | O_CREAT | append | O_CLOEXEC, 0644);
    if (error < 0) {
      giveUp("cannot open " + options.errorFile);
      return;
    }
  }
  // With an extra output on 5, all descriptors end up at 6 or above. Otherwise a dup2 could
  // overwrite the source of a later one, or find source and target equal and leave close-on-exec
  // set.
  const int floor = std::max(STDERR_FILENO, options.extraOutputFd);
  for (int* fd : {&in[0], &in[1], &out[0], &out[1], &extra[0], &extra[1], &report[0], &report[1],
                  &null, &error}) {
    *fd = Above(*fd, floor);
  }
  std::vector<Wiring> wiring;
  wiring.push_back({options.pipeInput ? in[0] : null, STDIN_FILENO});
  // A stream with no entry here is inherited from us, which can happen to stdout and stderr but
  // not to stdin.
  if (options.pipeOutput || options.discardOutput) {
    wiring.push_back({options.pipeOutput ? out[1] : null, STDOUT_FILENO});
  }
  if (error >= 0) {
    wiring.push_back({error, STDERR_FILENO});
  }
  if (options.extraOutputFd >= 0) {
    wiring.push_back({extra[1], options.extraOutputFd});
  }
  std::vector<std::string> paths;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argp;
  std::vector<char*> envp;
  if (argv != nullptr) {
    paths = ProgramPaths(argv->empty() ? std::string() : argv->front());
    args = *argv;
    env = MergedEnvironment(options.environment, options.unset);
    argp = Pointers(args);
    envp = Pointers(env);
  }
  const Identity as = options.as;
  const char* directory = options.directory.empty() ? nullptr : options.directory.c_str();

  // No signal is handled in the child before its program starts.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  // The mask is restored on both sides of the fork. Until then a signal reaching the child would
  // run the parent's handler in it.
  pthread_sigmask(SIG_SETMASK, &all, &before);
  startedAt_ = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const Wiring& w : wiring) {
      if (dup2(w.from, w.to) < 0) {
        Fail(report[1], kWiring, kCannotExec);
      }
    }
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (as.change && (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0)) {
      Fail(report[1], kUser, kCannotSetUp);
    }
    // After the change of user, so that the directory is known to be reachable by it.
    if (directory != nullptr && chdir(directory) != 0) {
      Fail(report[1], kDirectory, kCannotSetUp);
    }
    if (body != nullptr) {
      // Without an exec nothing closes what was made for the wiring.
      for (int fd :
           {in[0], in[1], out[0], out[1], extra[0], extra[1], null, error, report[0], report[1]}) {
        // Closing the report's write end is what tells the parent that the function has started.
        // Closing in[1] lets the child see the end of its own input.
        if (fd >= 0) {
          close(fd);
        }
      }
      sigprocmask(SIG_SETMASK, &before, nullptr);
      // An exception ends the child as one nothing catches would, not back in our caller.
      try {
        // Stdio buffers are not flushed by _exit, so a function that prints through them must
        // flush them itself.
        _exit((*body)());
      } catch (...) {
        // The parent sees an end by SIGABRT, which Reaped turns into 128 + 6 = 134.
        std::abort();
      }
    }
    // An exec would reset these handlers anyway, but a signal held back until now would run one as
    // soon as the mask is lifted. Ignored signals stay ignored in the program.
    for (int number = 1; number < NSIG; ++number) {
      struct sigaction action {};
      if (sigaction(number, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
          action.sa_handler != SIG_DFL) {
        action = {};
        action.sa_handler = SIG_DFL;
        sigaction(number, &action, nullptr);
      }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // As execvp: the first path that runs, or the reason a path that was there did not.
    int failure = ENOENT;
    for (const std::string& path : paths) {
      execve(path.c_str(), argp.data(), envp.data());
      // A missing path is passed over. A forbidden one is remembered while the search goes on, so
      // EACCES is reported even when later directories lack the file. Any other error ends the
      // search.
      if (errno != ENOENT && errno != ENOTDIR) {
        failure = errno;
        if (failure != EACCES) {
          break;
        }
      }
    }
    errno = failure;
    Fail(report[1], kProgram, kCannotExec);
  }
  // Kept because restoring the mask comes before the message that needs it.
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) {
    errno = forkError;
    giveUp("cannot fork");
    return;
  }
  // Our copies of the child's ends must go. While we held report[1] the read below would never see
  // the pipe close, and with out[1] open the output would never end.
  CloseFd(in[0]);
  CloseFd(out[1]);
  CloseFd(extra[1]);
  CloseFd(report[1]);
  CloseFd(null);
  CloseFd(error);
  input_ = in[1];
  output_ = out[0];
  extra_ = extra[0];
  // The report's pipe closes unread when the program (or the function) starts.
  Report got;
  // The read blocks until the child has exec'd, called its function or failed, so the constructor
  // returns with the outcome known.
  ssize_t n = 0;
  do {
    n = read(report[0], &got, sizeof got);
  } while (n < 0 && errno == EINTR);
  CloseFd(report[0]);
  pid_ = pid;
  if (n == 0) {
    started_ = true;
    return;
  }
  int waitStatus = 0;
  while (waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  // The failed child has left through _exit, so it is reaped here and no zombie or live pid_
  // remains.
  Reaped(waitStatus);
  failedStatus_ = status_;
  const std::string why =
      n == static_cast<ssize_t>(sizeof got) ? std::strerror(got.error) : "it ended at once";
  // An incomplete report counts as step 0 and falls to the default message.
  switch (n == static_cast<ssize_t>(sizeof got) ? got.step : 0) {
    case kWiring:
      problem_ = "cannot wire the child's streams: " + why;
      break;
    case kUser:
      problem_ = "cannot become user " + std::to_string(as.uid) + ": " + why;
      break;
    case kDirectory:
      problem_ = "cannot enter " + options.directory + ": " + why;
      break;
    default:
      problem_ =
          "cannot run " + (argv != nullptr && !argv->empty() ? argv->front() : "") + ": " + why;
      break;
  }
  CloseFd(input_);
  CloseFd(output_);
  CloseFd(extra_);
}

// A child still running is killed and reaped, so destroying the object does not wait for it to
// finish by itself.
ChildProcess::~ChildProcess() {
  CloseFd(input_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseFd(output_);
  CloseFd(extra_);
}

void ChildProcess::Write(const std::string& bytes) {
  if (input_ >= 0) {
    // Without this, writing to a child that has closed its input would end our own process. The
    // setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] ssize_t n = write(input_, bytes.data(), bytes.size());
  }
}

void ChildProcess::CloseInput() {
  CloseFd(input_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
  return ReadLineFrom(output_, outputPending_, timeoutMs);
}

std::optional<std::string> ChildProcess::ReadExtraLine(int timeoutMs) {
  return ReadLineFrom(extra_, extraPending_, timeoutMs);
}

// Hands out a buffered line first, even with no time left. One read may bring several lines: from
// "a\nb\nc" the call returns "a" and keeps "b\nc" for later ones. Timeout and end of stream both
// give nullopt, and an unfinished last line stays in pending.
std::optional<std::string> ChildProcess::ReadLineFrom(int fd, std::string& pending, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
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
    if (n <= 0) {
      return std::nullopt;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

// Records the end, once for each child. An exit with 3 gives status 3 and signal 0; death by
// SIGKILL gives signal 9 and status 128 + 9 = 137, as a shell reports it.
void ChildProcess::Reaped(int waitStatus) {
  endedAt_ = Now();
  pid_ = -1;
  endingSignal_ = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  status_ = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// waitpid has no timeout, so this asks every 5 ms. It asks before looking at the clock, so a
// timeout of 0 still notices a child that has ended. Once the child is reaped a further call gives
// nullopt, while WaitForEnd still returns the status.
std::optional<int> ChildProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) {
    return std::nullopt;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    int waitStatus = 0;
    pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
    if (done == pid_) {
      Reaped(waitStatus);
      return status_;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int ChildProcess::WaitForEnd() {
  if (pid_ <= 0) {
    // A child that failed in its setup was reaped by the constructor, so its status is returned
    // here. Without any child to reap the call throws the reason.
    if (endedAt_) {
      return status_;
    }
    throw std::runtime_error(problem_);
  }
  int waitStatus = 0;
  while (waitpid(pid_, &waitStatus, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error(std::string("cannot wait for a child: ") + std::strerror(errno));
    }
  }
  Reaped(waitStatus);
  return status_;
}

// Blocks the caller until the given time after the start, or kills at once if that has passed. The
// child is not reaped here, so a wait has to follow to learn its status.
void ChildProcess::KillAfter(std::chrono::nanoseconds delay) {
  if (pid_ <= 0) {
    return;
  }
  // A child that has ended is a zombie until it is waited for, so the pid cannot be anybody
  // else's yet and the signal is harmless.
  const timespec at = After(startedAt_, delay);
  // The sleep is until a fixed moment, so starting it again after a signal does not lengthen it.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
  kill(pid_, SIGKILL);
}

// Counts up to now while the child runs. The end is the moment it was reaped, which after Wait can
// be some 5 ms late.
std::chrono::nanoseconds ChildProcess::Lifetime() const {
  return Between(startedAt_, endedAt_.value_or(Now()));
}

// Gives -1 for a child that did not start or did not end in time, which no real status can be. In
// the second case the destructor kills it on return.
int RunToEnd(const std::vector<std::string>& argv, int timeoutMs) {
  ChildProcess child(argv, {});
  if (!child.Started()) {
    return -1;
  }
  return child.Wait(timeoutMs).value_or(-1);
}

}  // namespace child_process
