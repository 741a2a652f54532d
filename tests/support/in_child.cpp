/*
 * Runs a test body in a child process and brings its numbers back through a pipe, so that changes
 * such as giving up root end with the child. The exit status tells apart a body that could not set
 * itself up, a failed write and success.
 */
#include "support/in_child.h"

#include <grp.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "child_process/child_process.h"

namespace testing_support {

std::optional<std::vector<int>> InChild(
    const std::function<std::optional<std::vector<int>>()>& body, unsigned timeoutSeconds) {
  int fds[2];
  if (pipe(fds) != 0) {
    return std::nullopt;
  }
  child_process::ChildProcess child(
      [&] {
        close(fds[0]);
        // A body that hangs is ended rather than holding the suite up.
        alarm(timeoutSeconds);
        const std::optional<std::vector<int>> results = body();
        if (!results) {
          // 77 carries the body's nullopt to the parent, and 78 stands for numbers not written
          // whole.
          return 77;
        }
        const auto size = static_cast<ssize_t>(results->size() * sizeof(int));
        return write(fds[1], results->data(), static_cast<std::size_t>(size)) == size ? 0 : 78;
      },
      {});
  // While the parent held this end open, the read loop would never meet the end of the pipe.
  close(fds[1]);
  if (!child.Started()) {
    close(fds[0]);
    return std::nullopt;
  }
  std::vector<int> results;
  int chunk[4096];
  std::size_t pending = 0;  // bytes of a number read in part
  while (true) {
    const ssize_t n =
        read(fds[0], reinterpret_cast<char*>(chunk) + pending, sizeof chunk - pending);
    if (n <= 0) {
      break;
    }
    // A read may stop inside a number: with 4-byte ints, 10 bytes give two numbers, and the 2 left
    // over move to the front for the next read to complete.
    const std::size_t have = pending + static_cast<std::size_t>(n);
    const std::size_t whole = have / sizeof(int);
    results.insert(results.end(), chunk, chunk + whole);
    pending = have % sizeof(int);
    std::memmove(chunk, reinterpret_cast<char*>(chunk) + whole * sizeof(int), pending);
  }
  close(fds[0]);
  // Waiting comes after the pipe is drained, since a child with more to send than the pipe holds
  // would block in write and never end.
  const int status = child.WaitForEnd();
  if (child.EndingSignal() != 0) {
    ADD_FAILURE() << "the child process was ended by signal " << child.EndingSignal();
    return std::vector<int>{};
  }
  if (status == 77) {
    return std::nullopt;
  }
  if (status != 0) {
    ADD_FAILURE() << "the child process ended with status " << status;
    return std::vector<int>{};
  }
  return results;
}

bool BecomeNobody() {
  // The user goes last: once setuid has given up root, the groups can no longer be changed.
  return geteuid() == 0 && setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 &&
         setuid(kNobody) == 0;
}

}  // namespace testing_support
