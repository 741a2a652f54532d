#include "support/in_child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testing_support {

std::optional<std::vector<int>> InChild(
    const std::function<std::optional<std::vector<int>>()>& body, unsigned timeoutSeconds) {
  int fds[2];
  if (pipe(fds) != 0) {
    return std::nullopt;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    // A body that hangs is ended rather than holding the suite up.
    alarm(timeoutSeconds);
    const std::optional<std::vector<int>> results = body();
    if (!results) {
      _exit(77);
    }
    const auto size = static_cast<ssize_t>(results->size() * sizeof(int));
    _exit(write(fds[1], results->data(), static_cast<std::size_t>(size)) == size ? 0 : 78);
  }
  close(fds[1]);
  std::vector<int> results;
  int value = 0;
  while (read(fds[0], &value, sizeof value) == sizeof value) {
    results.push_back(value);
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the child process ended with status " << status;
    return std::vector<int>{};
  }
  return results;
}

bool BecomeNobody() {
  return geteuid() == 0 && setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 &&
         setuid(kNobody) == 0;
}

}  // namespace testing_support
