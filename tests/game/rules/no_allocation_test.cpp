// The run search and the start-row filling run in the game's inner loop: they must not
// allocate. This program counts every allocation through the global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game/rules/playfield.h"
#include "platform/random.h"
#include "support/fake_clock.h"
#include "support/field_text.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
// Not inlined: g++ -O3 would see the free() of memory from operator new inside a string's
// destructor and take it for a mismatched pair.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

TEST(NoAllocation, RemoveRunsAndFillStartRows) {
  testing_support::FakeClock clock;
  platform::SeededRandom random(clock, 3);
  game::rules::GameSettings s;
  s.InitSettings();
  s.SelectMode(game::rules::PlayMode::kLarge);
  s.startRows = 14;
  game::rules::Playfield field(s, random);
  field.ClearField();
  testing_support::SetBottomRows(field, s, {"11122233344", "12312312312", "33311122255"});

  const long before = allocations.load();
  const std::uint16_t removed = field.RemoveRuns();
  field.ClearField();
  field.FillStartRows();
  const long during = allocations.load() - before;

  EXPECT_GT(removed, 0);
  EXPECT_EQ(during, 0);
}

}  // namespace
