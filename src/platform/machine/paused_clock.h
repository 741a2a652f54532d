#pragma once

#include <cstdint>
#include <optional>

namespace platform::machine {

// A clock that stands still while its machine is stopped (a browser tab out of sight), as a
// machine paused for that time would show it: its readings leave out every span it was
// stopped, and stand at the moment it stopped until it goes on. Readings are of the clock
// underneath, in nanoseconds; each clock the program sees has one of its own.
class PausedClock {
 public:
  // The machine stops, or goes on, at reading `now` of the clock underneath. Stopping again
  // while stopped, or going on while going, changes nothing.
  void Stop(std::int64_t now);
  void Go(std::int64_t now);
  bool Stopped() const { return stoppedAt_.has_value(); }
  // The reading the machine sees for `now`.
  std::int64_t Reading(std::int64_t now) const;

 private:
  std::optional<std::int64_t> stoppedAt_;
  std::int64_t skipped_ = 0;
};

}  // namespace platform::machine
