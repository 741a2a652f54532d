#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "platform/random.h"

namespace testing_support {

// Random numbers for tests: gives the scripted values in order and records every bound asked
// for. Running out of values, or a value outside the bound asked for, fails the test loudly.
class ScriptedRandom : public platform::RandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<std::uint32_t> values) : values_(values) {}

  void Push(std::initializer_list<std::uint32_t> values) { values_.insert(values_.end(), values); }
  const std::vector<std::uint32_t>& bounds() const { return bounds_; }
  int randomizeCalls() const { return randomizeCalls_; }
  std::size_t left() const { return values_.size(); }

  void Randomize() override { ++randomizeCalls_; }

  std::uint32_t Random(std::uint32_t n) override {
    bounds_.push_back(n);
    if (values_.empty()) {
      throw std::logic_error("ScriptedRandom: no value left");
    }
    const std::uint32_t v = values_.front();
    values_.pop_front();
    if (v >= n) {
      throw std::logic_error("ScriptedRandom: value outside the bound asked for");
    }
    return v;
  }

 private:
  std::deque<std::uint32_t> values_;
  std::vector<std::uint32_t> bounds_;
  int randomizeCalls_ = 0;
};

}  // namespace testing_support
