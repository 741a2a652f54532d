/*
 * Reads the steady and the real-time clock as 64-bit nanosecond counts; the steady one's starting
 * point is unspecified, so only differences between its readings mean anything.
 */
#include "platform/machine/clocks.h"

#include <chrono>
#include <ctime>

namespace platform::machine {

std::int64_t SteadyClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t WallClockNs() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  return std::int64_t{real.tv_sec} * 1'000'000'000 + real.tv_nsec;
}

}  // namespace platform::machine
