/*
 * Runs a program, or a small function, in a child process and turns the way it ended into an
 * answer for the soak; a child that never came to be throws instead.
 */
#include "soak/child.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

namespace soak {

Outcome RunChild(const Launch& launch, std::optional<std::chrono::nanoseconds> killAfter) {
  child_process::ChildProcess::Options options;
  options.discardOutput = true;
  options.errorFile = launch.errorFile;
  options.truncateErrorFile = true;
  options.directory = launch.directory;
  options.as = launch.as;
  child_process::ChildProcess child(launch.command, options);
  Outcome outcome;
  if (!child.Started()) {
    // A child that could not become the user, enter the directory or run the program ended
    // with its status for that; with none there was no child.
    if (!child.FailedStatus()) {
      throw std::runtime_error(child.Problem());
    }
    outcome.status = *child.FailedStatus();
    outcome.took = child.Lifetime();
    return outcome;
  }
  // Must come before the wait below, which lasts until the child has ended.
  if (killAfter) {
    child.KillAfter(*killAfter);
  }
  outcome.status = child.WaitForEnd();
  // Both parts count: a SIGKILL in a run without `killAfter` is not the soak's, and a child that
  // exited before its moment has a limit but no such signal.
  outcome.killed = killAfter && child.EndingSignal() == SIGKILL;
  outcome.took = child.Lifetime();
  return outcome;
}

bool CanMakeFileIn(const std::string& directory, const Identity& as) {
  const std::string probe = directory + "/.probe";
  child_process::ChildProcess::Options options;
  options.as = as;
  child_process::ChildProcess child(
      [&] {
        // O_EXCL makes an existing file of that name a failure, so 0 means that a new name went
        // in.
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
          return 1;
        }
        close(fd);
        unlink(probe.c_str());
        return 0;
      },
      options);
  if (!child.Started() && !child.FailedStatus()) {
    throw std::runtime_error(child.Problem());
  }
  const int status = child.Started() ? child.WaitForEnd() : *child.FailedStatus();
  // The probe returns just 0 or 1, so a signal or a higher status tells nothing about the
  // directory.
  if (child.EndingSignal() != 0 || status > 1) {
    throw std::runtime_error("cannot try a new file as the soak's user");
  }
  return status == 0;
}

}  // namespace soak
