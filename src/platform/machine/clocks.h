#pragma once

#include <cstdint>

namespace platform::machine {

inline constexpr std::int64_t kNsPerMs = 1'000'000;
inline constexpr std::int64_t kNsPerHundredth = 10'000'000;

// A steady clock for waits, and the computer's wall clock (CLOCK_REALTIME) the program reads,
// in nanoseconds.
std::int64_t SteadyClockNs();
std::int64_t WallClockNs();

}  // namespace platform::machine
