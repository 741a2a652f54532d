/*
 * Sleeps on the device at three places: before a reading whose answer cannot change yet, in a wait
 * for input and in a wait for the next frame. Each Reading records the state that ReadingWhenDue
 * later compares to decide whether it may sleep.
 */
#include "platform/machine/pacer.h"

#include <algorithm>

namespace platform::machine {

namespace {

using Hundredths = std::chrono::duration<std::int64_t, std::ratio<1, 100>>;

}  // namespace

TimeOfDay Pacer::Reading() {
  const WallTime now = device_.WallNow();
  const std::chrono::nanoseconds since = now.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  last_ = SystemClock::At(seconds.count(), (since - seconds).count());
  lastTick_ = std::chrono::floor<Hundredths>(now);
  arrivalsAtReading_ = device_.Arrivals();
  drawnAtReading_ = device_.Drawn();
  quiet_ = true;
  return *last_;
}

TimeOfDay Pacer::ReadingWhenDue(const TimeOfDay& last, std::uint32_t hundredths) {
  if (quiet_ && last_ == last && device_.Arrivals() == arrivalsAtReading_ &&
      device_.Drawn() == drawnAtReading_ && device_.InputWakes()) {
    // Counted from the start of the last reading's hundredth: read at 12.347 s with 5 hundredths
    // to wait, it ends at 12.34 + 0.05 + 0.0002 = 12.3902 s.
    const std::chrono::nanoseconds length = hundredths * kHundredth + kPastTheTick;
    const WallTime now = device_.WallNow();
    // Never longer than the word from now, should the computer's clock be set back.
    const std::chrono::nanoseconds left = std::min(lastTick_ + length - now, length);
    if (left > std::chrono::nanoseconds::zero()) {
      device_.SleepUntil(device_.SteadyNow() + left, arrivalsAtReading_);
    }
  }
  return Reading();
}

void Pacer::WaitForInput(const std::function<bool()>& arrived) {
  NoteProgramAct();
  while (!arrived()) {
    device_.SleepUntil(device_.SteadyNow() + kLongWait, device_.Arrivals());
  }
}

void Pacer::PaceFrame() {
  NoteProgramAct();
  const SteadyTime now = device_.SteadyNow();
  if (!lastPace_ || now - (*lastPace_ + kAnimationFrame) > kAnimationFrame) {
    // Far behind (the first frame, or the program was busy): start afresh, no catching up.
    lastPace_ = now;
    // Due already, but the call still lets the device handle events and show the frame.
    device_.SleepUntil(now, std::nullopt);
    return;
  }
  const SteadyTime due = *lastPace_ + kAnimationFrame;
  device_.SleepUntil(due, std::nullopt);
  // Steps from the due time, not from now, so lateness does not add up.
  lastPace_ = due;
}

}  // namespace platform::machine
