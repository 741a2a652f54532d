#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "support/fake_clock.h"

namespace {

using platform::SeededRandom;
using platform::UniformBelow;
using testing_support::FakeClock;

// Feeds UniformBelow from a list of words and counts how many it took.
struct WordList {
  std::vector<std::uint32_t> words;
  std::size_t used = 0;
  std::uint32_t operator()() { return words.at(used++); }
};

TEST(UniformBelow, RejectsTheWordsThatWouldBiasTheResult) {
  struct Case {
    std::uint32_t n;
    std::vector<std::uint32_t> words;
    std::uint32_t expected;
    std::size_t used;
  };
  const Case cases[] = {
      // 2^32 mod 3 = 1: only a product with low half 0 is refused.
      {3, {0, 0xFFFFFFFFu}, 2, 2},
      {3, {0x55555556u}, 1, 1},
      // n = 3 * 2^30: 2^32 mod n = 2^30, so every word divisible by 4 is refused.
      {3u << 30, {0, 4, 8, 0x80000001u}, 0x60000000u, 4},
      {3u << 30, {1}, 0, 1},
      // A power of two never refuses.
      {8, {0}, 0, 1},
      {8, {0xFFFFFFFFu}, 7, 1},
      {1, {0xFFFFFFFFu}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n);
    WordList next{c.words};
    EXPECT_EQ(UniformBelow(c.n, next), c.expected);
    EXPECT_EQ(next.used, c.used);
  }
}

TEST(UniformBelow, ZeroBoundGivesZeroWithoutDrawing) {
  WordList next{{}};
  EXPECT_EQ(UniformBelow(0, next), 0u);
  EXPECT_EQ(next.used, 0u);
}

TEST(SeededRandom, SmallBoundsAreUniform) {
  FakeClock clock;
  SeededRandom random(clock, 12345);
  for (std::uint32_t n : {2u, 3u, 4u, 6u, 7u, 11u}) {
    SCOPED_TRACE(testing::Message() << "n = " << n);
    const int perValue = 10000;
    std::vector<int> counts(n, 0);
    for (std::uint32_t i = 0; i < n * perValue; ++i) {
      const std::uint32_t v = random.Random(n);
      ASSERT_LT(v, n);
      ++counts[v];
    }
    double chi2 = 0;
    for (int count : counts) {
      chi2 += double(count - perValue) * (count - perValue) / perValue;
    }
    // Far above the 0.1% point of chi-square for up to 10 degrees of freedom (29.6).
    EXPECT_LT(chi2, 35.0);
  }
}

TEST(SeededRandom, LargeBoundHasNoModuloBias) {
  // With n = 3 * 2^30 a plain "word mod n" gives results below 2^30 half of the time.
  FakeClock clock;
  SeededRandom random(clock, 99);
  const std::uint32_t n = 3u << 30;
  const int samples = 300000;
  int low = 0;
  for (int i = 0; i < samples; ++i) {
    if (random.Random(n) < (1u << 30)) {
      ++low;
    }
  }
  EXPECT_NEAR(double(low) / samples, 1.0 / 3.0, 0.01);
}

std::vector<std::uint32_t> Draw(SeededRandom& random, int count) {
  std::vector<std::uint32_t> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(random.Random(1000000));
  }
  return values;
}

TEST(SeededRandom, SameSeedSameSequence) {
  FakeClock clock;
  SeededRandom a(clock, 7);
  SeededRandom b(clock, 7);
  SeededRandom c(clock, 8);
  const auto first = Draw(a, 50);
  EXPECT_EQ(first, Draw(b, 50));
  EXPECT_NE(first, Draw(c, 50));
  a.Seed(7);
  EXPECT_EQ(first, Draw(a, 50));
}

TEST(SeededRandom, RandomizeSeedsFromTheClockReading) {
  FakeClock clock;
  clock.Script({{9, 30, 15, 42}, {9, 30, 15, 42}, {9, 30, 15, 43}});
  SeededRandom a(clock);
  SeededRandom b(clock);
  SeededRandom c(clock);
  a.Randomize();
  b.Randomize();
  c.Randomize();
  EXPECT_EQ(clock.reads(), 3);
  const auto first = Draw(a, 50);
  EXPECT_EQ(first, Draw(b, 50));
  EXPECT_NE(first, Draw(c, 50));
}

}  // namespace
