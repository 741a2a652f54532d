/*
 * Produces repeatable random numbers from four 64-bit state words, which Seed fills from one
 * number and each NextWord64 call advances.
 */
#include "platform/random.h"

namespace platform {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

SeededRandom::SeededRandom(Clock& clock, std::uint64_t seed) : clock_(clock) {
  Seed(seed);
}

void SeededRandom::Seed(std::uint64_t seed) {
  for (auto& word : state_) {
    // SplitMix64 advances `seed` through its reference, so the four words differ and the state
    // cannot be all zeros, from which xoshiro would never leave.
    word = SplitMix64(seed);
  }
}

void SeededRandom::Randomize() {
  Seed(HundredthsOfDay(clock_.GetTime()));
}

std::uint64_t SeededRandom::NextWord64() {
  const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

std::uint32_t SeededRandom::Random(std::uint32_t n) {
  // UniformBelow takes 32-bit words, so the upper half of each 64-bit one is used.
  return UniformBelow(n, [this] { return static_cast<std::uint32_t>(NextWord64() >> 32); });
}

}  // namespace platform
