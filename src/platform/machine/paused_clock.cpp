#include "platform/machine/paused_clock.h"

#include <algorithm>

namespace platform::machine {

void PausedClock::Stop(std::int64_t now) {
  if (!stoppedAt_) {
    stoppedAt_ = now;
  }
}

void PausedClock::Go(std::int64_t now) {
  if (stoppedAt_) {
    // A clock set back meanwhile (a wall clock can be) leaves nothing out.
    skipped_ += std::max<std::int64_t>(0, now - *stoppedAt_);
    stoppedAt_.reset();
  }
}

std::int64_t PausedClock::Reading(std::int64_t now) const {
  return (stoppedAt_ ? *stoppedAt_ : now) - skipped_;
}

}  // namespace platform::machine
