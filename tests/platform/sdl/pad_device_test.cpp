/*
 * Drains a pipe through DrainDevice and compares the result with what was sent and whether the
 * writing end was closed. Each case gets a fresh pipe. While the writer is open, the pipe must
 * then poll as empty and still deliver a later report.
 */
#include "platform/sdl/pad_device.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::sdl::DeviceRead;
using platform::sdl::DrainDevice;

// A pipe stands in for the device: its reading end, non-blocking, is what the wait watches.
class Device {
 public:
  Device() {
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) {
      // The test's check for a descriptor of at least 0 catches this, and the destructor skips
      // both ends.
      fds_[0] = fds_[1] = -1;
    }
  }
  ~Device() {
    for (int fd : fds_) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }
  int Watched() const { return fds_[0]; }
  void Send(std::size_t bytes) {
    const std::string input(bytes, 'e');
    ASSERT_EQ(write(fds_[1], input.data(), input.size()), static_cast<ssize_t>(bytes));
  }
  void Unplug() {
    close(fds_[1]);
    // Keeps the destructor from closing the same descriptor twice.
    fds_[1] = -1;
  }
  // Whether a wait would wake for it now.
  bool Readable() const {
    pollfd fd{fds_[0], POLLIN, 0};
    // Timeout 0 makes poll return at once. A hangup would count as 1 too, so this means waiting
    // input only before Unplug.
    return poll(&fd, 1, 0) == 1;
  }

 private:
  int fds_[2];
};

TEST(DrainDevice, ReadsEverythingAwaySoTheWaitSleepsAgainAndSaysWhenTheDeviceIsGone) {
  struct Case {
    const char* what;
    std::size_t sent;
    bool unplugged;
    DeviceRead read;
  };
  // Reports of 24 bytes; more than one read's worth too.
  for (const Case& c : {Case{"nothing came", 0, false, DeviceRead::kNothing},
                        Case{"one report", 24, false, DeviceRead::kInput},
                        Case{"a burst of reports", 24 * 400, false, DeviceRead::kInput},
                        Case{"unplugged", 0, true, DeviceRead::kGone},
                        Case{"unplugged after a report", 24, true, DeviceRead::kGone}}) {
    SCOPED_TRACE(c.what);
    Device device;
    ASSERT_GE(device.Watched(), 0);
    device.Send(c.sent);
    if (c.unplugged) {
      device.Unplug();
    }
    // Closing the writer leaves sent bytes readable, so with 24 bytes pending the drain must reach
    // the end and report kGone, not kInput.
    EXPECT_EQ(DrainDevice(device.Watched()), c.read);
    if (!c.unplugged) {
      EXPECT_FALSE(device.Readable()) << "a wait would wake again at once";
      device.Send(24);
      EXPECT_EQ(DrainDevice(device.Watched()), DeviceRead::kInput) << "the next report";
    }
  }
}

}  // namespace
