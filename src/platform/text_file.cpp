/*
 * Reads a file through the POSIX calls in chunks of up to 64 KiB until its end, the first error or
 * the cap.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string ReadTextFile(const std::string& path, std::size_t cap, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::strerror(errno);
  }
  std::string problem;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    problem = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    problem = "is a directory";
  }
  char chunk[65536];
  while (problem.empty()) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      problem = std::strerror(errno);
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(n) > cap) {
      problem = "too long (more than " + std::to_string(cap >> 20) + " MiB)";
    } else {
      // What the caller left in `text` stays in front and counts towards the cap.
      text.append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  // After a failure midway `text` keeps the chunks already read.
  return problem;
}

}  // namespace platform
