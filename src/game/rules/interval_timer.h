#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace game::rules {

// The timer's unit, in the 16 bits it reckons with.
using Hundredths = std::chrono::duration<std::uint16_t, std::centi>;

// A polled timer in hundredths of a second on the time-of-day clock. It reckons with minute,
// second and hundredth only, in 16-bit unsigned arithmetic, as the game always has.
class IntervalTimer {
 public:
  explicit IntervalTimer(platform::Clock& clock) : clock_(clock) {}

  Hundredths interval{};
  Hundredths secondInterval{};
  std::uint16_t nowMinute = 0;
  std::uint16_t nowSecond = 0;
  std::uint16_t nowHundredth = 0;
  std::uint16_t startMinute = 0;
  std::uint16_t startSecond = 0;
  std::uint16_t startHundredth = 0;

  // Takes the clock's reading as the start.
  void Restart();
  // True, and restarted, once more than `interval` has passed since the start.
  // Asked again with the start and interval of its last "not yet", it tells the clock how long
  // nothing can be due (see Clock::GetTimeWhenDue).
  bool Elapsed();
  // Asks Elapsed until it answers true.
  void WaitElapsed();
  // Waits, polling, for `secondInterval`; `interval` is kept.
  void WaitSecondInterval();

 private:
  // What the last "not yet" answered, and when nothing can be due before.
  struct NotYet {
    Hundredths interval{};
    std::uint16_t startMinute = 0;
    std::uint16_t startSecond = 0;
    std::uint16_t startHundredth = 0;
    friend bool operator==(const NotYet&, const NotYet&) = default;
  };
  [[nodiscard]] NotYet Asked() const {
    return {interval, startMinute, startSecond, startHundredth};
  }

  platform::Clock& clock_;
  std::optional<NotYet> notYet_;
  platform::TimeOfDay notYetAt_;                              // its reading
  std::chrono::duration<std::uint32_t, std::centi> dueIn_{};  // after it
};

}  // namespace game::rules
