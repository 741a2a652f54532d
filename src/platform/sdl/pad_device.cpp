/*
 * Empties a non-blocking descriptor by repeated reads, discarding the bytes, until none are
 * waiting or the device fails.
 */
#include "platform/sdl/pad_device.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform::sdl {

DeviceRead DrainDevice(int fd) {
  std::array<char, 1024> bytes;
  DeviceRead found = DeviceRead::kNothing;
  while (true) {
    const ssize_t got = read(fd, bytes.data(), bytes.size());
    if (got > 0) {
      found = DeviceRead::kInput;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return found;
    } else {
      // A read of 0 lands here too, and overrides any input found earlier.
      return DeviceRead::kGone;
    }
  }
}

}  // namespace platform::sdl
