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

// The readings wrap to 0 at midnight, after this many hundredths.
inline constexpr std::uint32_t kHundredthsPerDay = 24u * 60u * 60u * 100u;

// Hundredths of a second since midnight.
[[nodiscard]] std::uint32_t HundredthsOfDay(const TimeOfDay& t);

// The hundredths from reading `from` on to reading `to`, across midnight when `to` is earlier.
std::uint32_t HundredthsFrom(const TimeOfDay& from, const TimeOfDay& to);

// The reading `hundredths` later, wrapping at midnight.
[[nodiscard]] TimeOfDay AddHundredths(const TimeOfDay& t, std::uint32_t hundredths);

// The time-of-day clock service.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay GetTime() = 0;
  // A reading for a question whose answer, unless a key arrives, stays what it was at `last`
  // (the program's last reading) until `hundredths` have passed since it: the program's word
  // that nothing is due before then. A machine that sleeps may give the reading from then
  // instead of now, as long as the program has done nothing since `last` but look for keys and
  // find none; a machine that does not sleep reads at once.
  virtual TimeOfDay GetTimeWhenDue(const TimeOfDay& last, std::uint32_t hundredths) {
    static_cast<void>(last);
    static_cast<void>(hundredths);
    return GetTime();
  }
};

// The computer's local time of day.
class SystemClock : public Clock {
 public:
  TimeOfDay GetTime() override;
  // The reading at `seconds` and `nanoseconds` of CLOCK_REALTIME.
  [[nodiscard]] static TimeOfDay At(std::int64_t seconds, std::int64_t nanoseconds);
};

}  // namespace platform
