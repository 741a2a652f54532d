#pragma once

#include <cstdint>

namespace platform {

// A reading of the time-of-day clock, as the PC's DOS clock gives it.
struct TimeOfDay {
  std::uint16_t hour = 0;       // 0..23
  std::uint16_t minute = 0;     // 0..59
  std::uint16_t second = 0;     // 0..59
  std::uint16_t hundredth = 0;  // 0..99

  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Hundredths of a second since midnight.
std::uint32_t HundredthsOfDay(const TimeOfDay& t);

// The reading `hundredths` later, wrapping at midnight.
TimeOfDay AddHundredths(const TimeOfDay& t, std::uint32_t hundredths);

// The time-of-day clock service.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay GetTime() = 0;
  // The program's word that, unless a key arrives, nothing it looks at (the clock, the keys)
  // changes what it does until `hundredths` have passed since its last reading. A machine may
  // sleep that long at its next look; the readings themselves are the same either way.
  virtual void NothingDueFor(std::uint32_t hundredths) { static_cast<void>(hundredths); }
};

// The computer's local time of day.
class SystemClock : public Clock {
 public:
  TimeOfDay GetTime() override;
  // The reading at `seconds` and `nanoseconds` of CLOCK_REALTIME.
  static TimeOfDay At(std::int64_t seconds, std::int64_t nanoseconds);
};

}  // namespace platform
