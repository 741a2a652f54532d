#include "game/rules/interval_timer.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace {

using game::rules::Hundredths;
using game::rules::IntervalTimer;
using platform::TimeOfDay;
using testing_support::FakeClock;

TEST(IntervalTimer, AllFieldsStartAtZero) {
  FakeClock clock;
  IntervalTimer timer(clock);
  EXPECT_EQ(timer.interval, Hundredths{0});
  EXPECT_EQ(timer.secondInterval, Hundredths{0});
  EXPECT_EQ(timer.nowMinute, 0);
  EXPECT_EQ(timer.nowSecond, 0);
  EXPECT_EQ(timer.nowHundredth, 0);
  EXPECT_EQ(timer.startMinute, 0);
  EXPECT_EQ(timer.startSecond, 0);
  EXPECT_EQ(timer.startHundredth, 0);
  EXPECT_EQ(clock.reads(), 0);
}

TEST(IntervalTimer, RestartKeepsMinuteSecondAndHundredth) {
  FakeClock clock;
  clock.Script({{7, 41, 22, 63}});
  IntervalTimer timer(clock);
  timer.Restart();
  EXPECT_EQ(timer.startMinute, 41);
  EXPECT_EQ(timer.startSecond, 22);
  EXPECT_EQ(timer.startHundredth, 63);
}

TEST(IntervalTimer, ElapsedOnlyWhenStrictlyMoreThanTheInterval) {
  struct Case {
    const char* what;
    TimeOfDay start, test;
    std::uint16_t interval;
    bool elapsed;
  };
  const Case cases[] = {
      {"across a minute, 15 passed, interval 14", {9, 10, 59, 90}, {9, 11, 0, 5}, 14, true},
      {"across a minute, 15 passed, interval 15", {9, 10, 59, 90}, {9, 11, 0, 5}, 15, false},
      {"50 of 50", {9, 0, 0, 0}, {9, 0, 0, 50}, 50, false},
      {"51 of 50", {9, 0, 0, 0}, {9, 0, 0, 51}, 50, true},
      {"no change, interval 0", {9, 3, 4, 5}, {9, 3, 4, 5}, 0, false},
      {"one hundredth, interval 0", {9, 3, 4, 5}, {9, 3, 4, 6}, 0, true},
      {"700 of 700", {9, 5, 58, 20}, {9, 6, 5, 20}, 700, false},
      {"701 of 700", {9, 5, 58, 20}, {9, 6, 5, 21}, 700, true},
      {"a change of hour answers early", {9, 59, 59, 99}, {10, 0, 0, 0}, 700, true},
      {"the hour itself is not reckoned", {9, 30, 0, 0}, {11, 30, 0, 10}, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    clock.Script({c.start, c.test});
    IntervalTimer timer(clock);
    timer.interval = Hundredths{c.interval};
    timer.Restart();
    EXPECT_EQ(timer.Elapsed(), c.elapsed);
    EXPECT_EQ(timer.nowMinute, c.test.minute);
    EXPECT_EQ(timer.nowSecond, c.test.second);
    EXPECT_EQ(timer.nowHundredth, c.test.hundredth);
    // A yes restarts from a new reading; a no keeps the start.
    EXPECT_EQ(clock.reads(), c.elapsed ? 3 : 2);
    if (!c.elapsed) {
      EXPECT_EQ(timer.startMinute, c.start.minute);
      EXPECT_EQ(timer.startSecond, c.start.second);
      EXPECT_EQ(timer.startHundredth, c.start.hundredth);
    }
  }
}

TEST(IntervalTimer, ElapsedRestartsWithAFreshReading) {
  FakeClock clock;
  clock.Script({{9, 0, 0, 0}, {9, 0, 0, 60}, {9, 0, 0, 61}});
  IntervalTimer timer(clock);
  timer.interval = Hundredths{50};
  timer.Restart();
  EXPECT_TRUE(timer.Elapsed());
  EXPECT_EQ(timer.startHundredth, 61);
  EXPECT_EQ(timer.nowHundredth, 60);
}

TEST(IntervalTimer, ANewIntervalCountsFromTheOldStart) {
  FakeClock clock;
  clock.Script({{9, 0, 0, 0}, {9, 0, 0, 30}, {9, 0, 0, 40}});
  IntervalTimer timer(clock);
  timer.interval = Hundredths{50};
  timer.Restart();
  EXPECT_FALSE(timer.Elapsed());  // 30 of 50
  timer.interval = Hundredths{35};
  EXPECT_TRUE(timer.Elapsed());  // 40 of 35, counted from the first start
}

TEST(IntervalTimer, KeepsARegularBeat) {
  FakeClock clock({9, 0, 0, 0}, 1);  // every reading one hundredth later
  IntervalTimer timer(clock);
  timer.interval = Hundredths{10};
  timer.Restart();
  int beats = 0;
  for (int i = 0; i < 1000; ++i) {
    beats += timer.Elapsed() ? 1 : 0;
  }
  // A beat comes at the 11th test after a restart: the first reading more than 10 later.
  EXPECT_EQ(beats, 1000 / 11);
}

TEST(IntervalTimer, WaitSecondIntervalKeepsTheMainInterval) {
  FakeClock clock({9, 0, 0, 0}, 1);
  IntervalTimer timer(clock);
  timer.interval = Hundredths{50};
  timer.secondInterval = Hundredths{25};
  timer.WaitSecondInterval();
  EXPECT_EQ(timer.interval, Hundredths{50});
  EXPECT_EQ(timer.secondInterval, Hundredths{25});
  // Restart at 0, tests at 1..26 (26 > 25), then the closing restart at 27.
  EXPECT_EQ(clock.reads(), 28);
  EXPECT_EQ(timer.nowHundredth, 26);
  EXPECT_EQ(timer.startHundredth, 27);
}

TEST(IntervalTimer, WaitWithZeroEndsWhenTheReadingChanges) {
  FakeClock clock;
  const TimeOfDay same{9, 1, 2, 3};
  clock.Script({same, same, same, same, {9, 1, 2, 4}, {9, 1, 2, 5}});
  IntervalTimer timer(clock);
  timer.interval = Hundredths{40};
  timer.secondInterval = Hundredths{0};
  timer.WaitSecondInterval();
  EXPECT_EQ(clock.reads(), 6);
  EXPECT_EQ(timer.interval, Hundredths{40});
  EXPECT_EQ(timer.nowHundredth, 4);
  EXPECT_EQ(timer.startHundredth, 5);  // the start is the end of the wait
}

// A clock that takes the timer at its word: a reading asked for once something may be due
// comes then, and any other reads the time the test set.
class WordClock : public platform::Clock {
 public:
  platform::TimeOfDay GetTime() override {
    ++plain;
    return now;
  }
  platform::TimeOfDay GetTimeWhenDue(const platform::TimeOfDay& last,
                                     std::uint32_t hundredths) override {
    EXPECT_GE(hundredths, 1U);
    ++worded;
    now = platform::AddHundredths(last, hundredths);
    return now;
  }
  platform::TimeOfDay now;
  int plain = 0;
  int worded = 0;
};

// Taking the timer at its word meets its first yes at the very reading a loop reading every
// hundredth meets it. Its first "not yet" after a restart gives no word; each one after it
// does, so a wait takes a few readings, not one a hundredth.
TEST(IntervalTimer, ItsWordNeverPassesOverAYes) {
  struct Case {
    const char* what;
    TimeOfDay start;
    std::uint16_t interval;
    int worded;  // readings that waited on its word
  };
  const Case cases[] = {
      {"within the hour", {9, 10, 20, 30}, 50, 1},
      {"across a minute", {9, 10, 59, 90}, 700, 1},
      {"the hour comes first and answers early", {9, 59, 59, 80}, 50, 1},
      {"midnight", {23, 59, 59, 90}, 700, 1},
      {"interval 0", {9, 0, 0, 0}, 0, 0},
      {"interval 1", {9, 0, 0, 0}, 1, 1},
      {"a long interval, cut short by the hour", {9, 59, 0, 0}, 9000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every hundredth: the first yes.
    FakeClock every(c.start, 1);
    IntervalTimer looking(every);
    looking.interval = Hundredths{c.interval};
    looking.Restart();
    std::uint32_t yes = 1;
    while (!looking.Elapsed()) {
      ++yes;
    }
    // At its word, after a plain reading a hundredth on.
    WordClock clock;
    clock.now = c.start;
    IntervalTimer timer(clock);
    timer.interval = Hundredths{c.interval};
    timer.Restart();
    int looks = 0;
    bool elapsed = false;
    while (!elapsed && looks < 10) {
      if (clock.worded == 0) {
        clock.now = platform::AddHundredths(clock.now, 1);
      }
      elapsed = timer.Elapsed();
      ++looks;
    }
    ASSERT_TRUE(elapsed);
    const platform::TimeOfDay at{c.start.hour, timer.nowMinute, timer.nowSecond,
                                 timer.nowHundredth};
    EXPECT_EQ(platform::HundredthsOfDay(at) % 360'000,
              platform::HundredthsOfDay(platform::AddHundredths(c.start, yes)) % 360'000);
    EXPECT_EQ(clock.worded, c.worded);
  }
}

// The word is for the question that gave it: after a restart, or with another interval, the
// next reading is a plain one, and only a "not yet" to the same question gives a word again.
TEST(IntervalTimer, ItsWordHoldsOnlyForTheStartAndIntervalThatGaveIt) {
  WordClock clock;
  clock.now = {9, 0, 0, 0};
  IntervalTimer timer(clock);
  timer.interval = Hundredths{50};
  timer.Restart();
  clock.now = {9, 0, 0, 10};
  ASSERT_FALSE(timer.Elapsed());
  timer.Restart();  // as for the next block
  ASSERT_FALSE(timer.Elapsed());
  EXPECT_EQ(clock.worded, 0) << "a restart's question is a new one";
  timer.interval = Hundredths{5};  // as the game speeds up between two looks
  ASSERT_FALSE(timer.Elapsed());
  EXPECT_EQ(clock.worded, 0) << "another interval's question is a new one";
  EXPECT_TRUE(timer.Elapsed());  // now at its word: 6 hundredths on
  EXPECT_EQ(clock.worded, 1);
  EXPECT_EQ(timer.startHundredth, 16);
}

}  // namespace
