#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

#include "platform/clock.h"

namespace testing_support {

// A clock for tests. It gives the scripted readings first, in order; after them (or without
// them) every read gives a reading `step` hundredths later than the one before.
class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(platform::TimeOfDay start = {12, 0, 0, 0}, std::uint32_t step = 0)
      : next_(start), step_(step) {}

  void Script(std::initializer_list<platform::TimeOfDay> readings) {
    scripted_.insert(scripted_.end(), readings);
  }
  int reads() const { return reads_; }

  platform::TimeOfDay GetTime() override {
    ++reads_;
    platform::TimeOfDay t = next_;
    if (!scripted_.empty()) {
      t = scripted_.front();
      scripted_.pop_front();
    }
    next_ = platform::AddHundredths(t, step_);
    return t;
  }

 private:
  platform::TimeOfDay next_;
  std::uint32_t step_;
  std::deque<platform::TimeOfDay> scripted_;
  int reads_ = 0;
};

}  // namespace testing_support
