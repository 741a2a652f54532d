#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform {

// The random number service: uniform integers, seeded from the clock.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Seeds the generator from the time of day.
  virtual void Randomize() = 0;
  // A uniform integer in 0..n-1; 0 when n is 0.
  [[nodiscard]] virtual std::uint32_t Random(std::uint32_t n) = 0;
};

// Maps 32-bit words from `next` onto 0..n-1 without modulo bias: the product of a word and n
// is accepted only outside the short range of low halves that would favour some results
// (Lemire's multiply-and-reject).
template <typename NextWord>
[[nodiscard]] std::uint32_t UniformBelow(std::uint32_t n, NextWord&& next) {
  if (n == 0) {
    return 0;
  }
  std::uint64_t m = std::uint64_t{next()} * n;
  auto low = static_cast<std::uint32_t>(m);
  if (low < n) {
    const std::uint32_t threshold = (0u - n) % n;  // 2^32 mod n
    while (low < threshold) {
      m = std::uint64_t{next()} * n;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32);
}

// xoshiro256** seeded through SplitMix64: deterministic for a given seed on every machine.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(Clock& clock, std::uint64_t seed = 0);

  void Seed(std::uint64_t seed);
  void Randomize() override;
  [[nodiscard]] std::uint32_t Random(std::uint32_t n) override;

  [[nodiscard]] std::uint64_t NextWord64();

 private:
  Clock& clock_;
  std::uint64_t state_[4] = {};
};

}  // namespace platform
