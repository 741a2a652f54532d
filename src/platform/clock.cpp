/*
 * Does clock arithmetic by turning readings into hundredths since midnight, working modulo one day
 * and splitting the result back into fields. The system clock's reading goes through At, which
 * converts it to local time.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

std::uint32_t HundredthsOfDay(const TimeOfDay& t) {
  return ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredth;
}

std::uint32_t HundredthsFrom(const TimeOfDay& from, const TimeOfDay& to) {
  // Adding a day first keeps the unsigned difference from wrapping: 23:59:59.00 to 00:00:01.00
  // gives 100 + 8640000 - 8639900 = 200.
  return (HundredthsOfDay(to) + kHundredthsPerDay - HundredthsOfDay(from)) % kHundredthsPerDay;
}

TimeOfDay AddHundredths(const TimeOfDay& t, std::uint32_t hundredths) {
  // The sum is 64 bits wide because a large `hundredths` could overflow 32 bits and spoil the
  // remainder.
  std::uint32_t total = static_cast<std::uint32_t>(
      (std::uint64_t{HundredthsOfDay(t)} + hundredths) % kHundredthsPerDay);
  TimeOfDay r;
  r.hundredth = static_cast<std::uint16_t>(total % 100);
  total /= 100;
  r.second = static_cast<std::uint16_t>(total % 60);
  total /= 60;
  r.minute = static_cast<std::uint16_t>(total % 60);
  r.hour = static_cast<std::uint16_t>(total / 60);
  return r;
}

TimeOfDay SystemClock::GetTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return At(now.tv_sec, now.tv_nsec);
}

TimeOfDay SystemClock::At(std::int64_t seconds, std::int64_t nanoseconds) {
  const auto whole = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&whole, &local);
  TimeOfDay t;
  t.hour = static_cast<std::uint16_t>(local.tm_hour);
  t.minute = static_cast<std::uint16_t>(local.tm_min);
  // A leap second reads as the 59th.
  t.second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  t.hundredth = static_cast<std::uint16_t>(nanoseconds / 10'000'000);
  return t;
}

}  // namespace platform
