#include "game/rules/interval_timer.h"

#include <algorithm>

namespace game::rules {

namespace {

// Every step of the sum is taken modulo 65536.
std::uint16_t Wrap(int value) {
  return static_cast<std::uint16_t>(value);
}

}  // namespace

void IntervalTimer::Restart() {
  const platform::TimeOfDay t = clock_.GetTime();
  startMinute = t.minute;
  startSecond = t.second;
  startHundredth = t.hundredth;
}

bool IntervalTimer::Elapsed() {
  // The same question as at the last "not yet" has the same answer until the hundredth it
  // named; any other (restarted, or another interval) is answered from a reading at once.
  const platform::TimeOfDay t =
      notYet_ == Asked() ? clock_.GetTimeWhenDue(notYetAt_, dueIn_.count()) : clock_.GetTime();
  nowMinute = t.minute;
  nowSecond = t.second;
  nowHundredth = t.hundredth;

  std::uint16_t e = Wrap(nowHundredth - startHundredth);
  e = Wrap(e + Wrap(100 * Wrap(nowSecond - startSecond)));
  e = Wrap(e + Wrap(6000 * Wrap(nowMinute - startMinute)));
  if (e > interval.count()) {
    Restart();
    return true;
  }
  // From here the sum grows by one each hundredth until it passes the interval, or until the
  // minute starts again at the hour and the sum jumps.
  using Span = std::chrono::duration<int, std::centi>;
  const Span sinceHour = (std::chrono::minutes{nowMinute} + std::chrono::seconds{nowSecond} +
                          Hundredths{nowHundredth}) %
                         std::chrono::hours{1};
  const Span toHour = std::chrono::hours{1} - sinceHour;
  const Span toPass{interval.count() + 1 - e};
  notYet_ = Asked();
  notYetAt_ = t;
  dueIn_ = std::min(toPass, toHour);
  return false;
}

void IntervalTimer::WaitElapsed() {
  while (!Elapsed()) {
  }
}

void IntervalTimer::WaitSecondInterval() {
  const Hundredths kept = interval;
  interval = secondInterval;
  Restart();
  WaitElapsed();
  interval = kept;
}

}  // namespace game::rules
