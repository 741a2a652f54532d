#include "soak/child.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace soak {

namespace {

// Exit statuses of a child that never reached the program.
constexpr int kCannotBecomeUser = 126;
constexpr int kCannotExec = 127;

bool BecomeUser(const Identity& as) {
  return !as.change || (setgroups(0, nullptr) == 0 && setgid(as.gid) == 0 && setuid(as.uid) == 0);
}

int OpenOrThrow(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  }
  return fd;
}

timespec After(const timespec& start, std::chrono::nanoseconds delay) {
  const long long ns = start.tv_nsec + delay.count();
  timespec at = start;
  at.tv_sec += static_cast<time_t>(ns / 1000000000);
  at.tv_nsec = static_cast<long>(ns % 1000000000);
  return at;
}

}  // namespace

Outcome RunChild(const Launch& launch, std::optional<std::chrono::nanoseconds> killAfter) {
  // Everything the child needs is made before the fork: between fork and exec a child of a
  // threaded process may only make plain system calls.
  std::vector<char*> argv;
  for (const std::string& word : launch.command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  const int null = OpenOrThrow("/dev/null", O_RDWR);
  const int error = OpenOrThrow(launch.errorFile, O_WRONLY | O_CREAT | O_TRUNC);

  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(error, 2) < 0) {
      _exit(kCannotExec);
    }
    if (launch.as.change &&
        (setgroups(0, nullptr) != 0 || setgid(launch.as.gid) != 0 || setuid(launch.as.uid) != 0)) {
      _exit(kCannotBecomeUser);
    }
    // After the change of user, so that the directory is known to be reachable by it.
    if (chdir(launch.directory.c_str()) != 0) {
      _exit(kCannotBecomeUser);
    }
    execv(argv[0], argv.data());
    _exit(kCannotExec);
  }
  const int forkError = errno;
  close(null);
  close(error);
  if (pid < 0) {
    throw std::runtime_error(std::string("cannot fork: ") + std::strerror(forkError));
  }

  if (killAfter) {
    // A child that has ended is a zombie until it is reaped, so the pid cannot be anybody
    // else's yet and the signal is harmless.
    const timespec at = After(start, *killAfter);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    kill(pid, SIGKILL);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error(std::string("cannot wait for a child: ") + std::strerror(errno));
    }
  }
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);

  Outcome outcome;
  outcome.took =
      std::chrono::duration<double>(static_cast<double>(end.tv_sec - start.tv_sec) +
                                    static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9);
  if (WIFSIGNALED(wstatus)) {
    outcome.status = 128 + WTERMSIG(wstatus);
    outcome.killed = killAfter && WTERMSIG(wstatus) == SIGKILL;
  } else {
    outcome.status = WEXITSTATUS(wstatus);
  }
  return outcome;
}

bool CanMakeFileIn(const std::string& directory, const Identity& as) {
  const std::string probe = directory + "/.probe";
  const pid_t pid = fork();
  if (pid == 0) {
    if (!BecomeUser(as)) {
      _exit(kCannotBecomeUser);
    }
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      _exit(1);
    }
    close(fd);
    unlink(probe.c_str());
    _exit(0);
  }
  if (pid < 0) {
    throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error(std::string("cannot wait for a child: ") + std::strerror(errno));
    }
  }
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) > 1) {
    throw std::runtime_error("cannot try a new file as the soak's user");
  }
  return WEXITSTATUS(wstatus) == 0;
}

}  // namespace soak
