/*
 * Checks the arithmetic on times of day, which wraps at midnight, and the ranges of a real clock
 * reading.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

using platform::AddHundredths;
using platform::TimeOfDay;

TEST(Clock, AddHundredthsCarriesThroughEveryField) {
  struct Case {
    TimeOfDay start;
    std::uint32_t add;
    TimeOfDay expected;
  };
  // From 10:59:59.90, adding 15 makes 105 hundredths: 5 stay and 1 carries up to the hour. Whole
  // days drop out, so 8640000 + 250 moves the time by 2.50 seconds.
  const Case cases[] = {
      {{10, 20, 30, 40}, 0, {10, 20, 30, 40}}, {{10, 20, 30, 99}, 1, {10, 20, 31, 0}},
      {{10, 59, 59, 90}, 15, {11, 0, 0, 5}},   {{23, 59, 59, 99}, 1, {0, 0, 0, 0}},
      {{12, 0, 0, 0}, 360000, {13, 0, 0, 0}},  {{12, 0, 0, 0}, 8640000 + 250, {12, 0, 2, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.start.hour << ":" << c.start.minute << ":" << c.start.second << "."
                 << c.start.hundredth << " + " << c.add);
    EXPECT_EQ(AddHundredths(c.start, c.add), c.expected);
  }
}

TEST(Clock, HundredthsFromCountsForwardAcrossMidnight) {
  struct Case {
    TimeOfDay from;
    TimeOfDay to;
    std::uint32_t expected;
  };
  // From 23:59:59.99 it is one hundredth to midnight and one more to 0:00:00.01, hence 2.
  const Case cases[] = {
      {{10, 0, 0, 0}, {10, 0, 0, 0}, 0},
      {{10, 0, 0, 0}, {10, 0, 1, 5}, 105},
      {{23, 59, 59, 99}, {0, 0, 0, 1}, 2},
      // An earlier reading is almost a day on.
      {{10, 0, 0, 1}, {10, 0, 0, 0}, platform::kHundredthsPerDay - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected);
    EXPECT_EQ(platform::HundredthsFrom(c.from, c.to), c.expected);
  }
}

TEST(Clock, SystemClockReadsAValidTimeOfDay) {
  platform::SystemClock clock;
  const TimeOfDay t = clock.GetTime();
  // The reading comes from the machine, so just the field ranges can be checked.
  EXPECT_LT(t.hour, 24);
  EXPECT_LT(t.minute, 60);
  EXPECT_LT(t.second, 60);
  EXPECT_LT(t.hundredth, 100);
}

}  // namespace
