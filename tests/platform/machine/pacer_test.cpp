// The pacer against a machine that polls without ever sleeping: the game's timer, loops and
// keys on a clock of the test's, once on each, and what the program did and when must be the
// same. Only the number of looks differs.
#include "platform/machine/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/rules/interval_timer.h"

namespace {

using platform::TimeOfDay;
using platform::machine::Pacer;
using platform::machine::SteadyTime;
using platform::machine::WallTime;

constexpr std::int64_t kMs = 1'000'000;
// What a look (a reading, a look for a key) costs the program on either machine.
constexpr std::int64_t kLookNs = 3'000;

// The wall time, in nanoseconds, whose local reading is `t` (on a day of the test's).
std::int64_t WallAt(const TimeOfDay& t) {
  constexpr std::int64_t kDay = 24 * 360'000;
  constexpr std::int64_t kBase = 1'800'000'000;  // seconds; a winter's day
  const std::int64_t there = platform::HundredthsOfDay(platform::SystemClock::At(kBase, 0));
  const std::int64_t wanted = platform::HundredthsOfDay(t);
  return kBase * 1'000'000'000 + (wanted - there + kDay) % kDay * 10 * kMs;
}

// A key arriving at `atMs` after the start.
struct Arrival {
  std::int64_t atMs;
  char key;
};

// What the program did, at the reading it had last got.
struct Event {
  std::string what;
  TimeOfDay at;
  friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << e.what << " at " << e.at.hour << ':' << e.at.minute << ':' << e.at.second << '.'
             << e.at.hundredth;
}

// The program's side of a machine: the clock, a look for a key, a delay.
class TestMachine : public platform::Clock {
 public:
  TestMachine(const TimeOfDay& start, std::vector<Arrival> keys)
      : wallOrigin_(WallAt(start)), keys_(std::move(keys)) {}
  virtual std::optional<char> Poll() = 0;
  virtual void Delay(int ms) = 0;
  void Draw() { ++drawn_; }
  // Steady time since the start; the program busy until `ns`; the computer's clock set back.
  std::int64_t SteadyNs() const { return ns_; }
  void BusyUntil(std::int64_t ns) { ns_ = std::max(ns_, ns); }
  void SetClockBack(std::int64_t ns) { wallOrigin_ -= ns; }
  TimeOfDay last;  // the last reading given
  int looks = 0;

 protected:
  std::uint64_t Arrived() const {
    std::uint64_t n = 0;
    for (const Arrival& k : keys_) {
      n += k.atMs * kMs <= ns_ ? 1 : 0;
    }
    return n;
  }
  std::optional<std::int64_t> NextArrivalNs() const {
    for (const Arrival& k : keys_) {
      if (k.atMs * kMs > ns_) {
        return k.atMs * kMs;
      }
    }
    return std::nullopt;
  }
  std::optional<char> TakeKey() {
    ns_ += kLookNs;
    ++looks;
    if (delivered_ < Arrived()) {
      return keys_[delivered_++].key;
    }
    return std::nullopt;
  }
  std::int64_t WallNs() const { return wallOrigin_ + ns_; }
  TimeOfDay ReadingNow() const {
    return platform::SystemClock::At(WallNs() / 1'000'000'000, WallNs() % 1'000'000'000);
  }

  std::int64_t ns_ = 0;  // steady time since the start
  std::int64_t wallOrigin_;
  std::vector<Arrival> keys_;  // in order of arrival
  std::size_t delivered_ = 0;
  std::uint64_t drawn_ = 0;
};

// The reference: every call answers at once, and a delay is spent polling.
class EverPolling : public TestMachine {
 public:
  using TestMachine::TestMachine;
  TimeOfDay GetTime() override {
    ns_ += kLookNs;
    ++looks;
    return last = ReadingNow();
  }
  std::optional<char> Poll() override { return TakeKey(); }
  void Delay(int ms) override {
    ns_ += ms * kMs;
    looks += static_cast<int>(ms * kMs / kLookNs);
  }
};

// The pacer over the same clock: a nap moves the clock on to its end or to the arrival that
// ends it.
class Paced : public TestMachine, private platform::machine::PacerDevice {
 public:
  using TestMachine::TestMachine;
  TimeOfDay GetTime() override {
    ns_ += kLookNs;
    ++looks;
    return last = pacer_.Reading();
  }
  TimeOfDay GetTimeWhenDue(const TimeOfDay& since, std::uint32_t hundredths) override {
    ns_ += kLookNs;
    ++looks;
    return last = pacer_.ReadingWhenDue(since, hundredths);
  }
  std::optional<char> Poll() override {
    std::optional<char> key = TakeKey();
    if (key) {
      pacer_.NoteProgramAct();
    }
    return key;
  }
  void Delay(int ms) override {
    pacer_.NoteProgramAct();
    SleepUntil(SteadyNow() + std::chrono::milliseconds(ms), std::nullopt);
  }

 private:
  SteadyTime SteadyNow() override { return SteadyTime(std::chrono::nanoseconds(ns_)); }
  WallTime WallNow() override { return WallTime(std::chrono::nanoseconds(WallNs())); }
  std::uint64_t Arrivals() override { return Arrived(); }
  std::uint64_t Drawn() override { return drawn_; }
  void SleepUntil(SteadyTime deadline, std::optional<std::uint64_t> untilArrivalsPast) override {
    if (untilArrivalsPast && Arrived() != *untilArrivalsPast) {
      return;
    }
    std::int64_t end = std::max(ns_, deadline.time_since_epoch().count());
    if (const std::optional<std::int64_t> next = NextArrivalNs(); untilArrivalsPast && next) {
      end = std::min(end, std::max(ns_, *next));
    }
    ns_ = end;
  }

  Pacer pacer_{*this};
};

using Log = std::vector<Event>;
using Program = std::function<void(TestMachine&, Log&)>;

// The game's turns: a block falls at each yes of the timer until it has fallen `rows` rows
// (or Space drops it), then lands; a landing after `removals` waits the second interval.
// Other keys are handled and change nothing. Ends after `blocks` blocks.
struct Game {
  std::uint16_t interval;
  std::uint16_t secondInterval = 25;
  int rows = 6;
  int blocks = 3;
  bool removals = false;
};

Program PlayGame(Game g) {
  return [g](TestMachine& m, Log& log) {
    game::rules::IntervalTimer timer(m);
    timer.interval = game::rules::Hundredths{g.interval};
    timer.secondInterval = game::rules::Hundredths{g.secondInterval};
    for (int block = 0; block < g.blocks; ++block) {
      timer.Restart();
      log.push_back({"restart", m.last});
      int fallen = 0;
      bool landed = false;
      while (!landed) {
        if (const std::optional<char> key = m.Poll()) {
          log.push_back({std::string("key ") + *key, m.last});
          landed = *key == ' ';
        }
        if (timer.Elapsed() && !landed) {
          log.push_back({"fall", m.last});
          landed = ++fallen == g.rows;
        }
      }
      if (g.removals) {
        timer.WaitSecondInterval();
        log.push_back({"removed", m.last});
      }
    }
  };
}

// The start of a game: four seconds, each longer than a second, with a tune after three of
// them and one more after "GAME ON!".
void Countdown(TestMachine& m, Log& log) {
  game::rules::IntervalTimer timer(m);
  const auto tune = [&m] {
    for (int ms : {120, 80, 200}) {
      m.Delay(ms);
    }
  };
  timer.interval = game::rules::Hundredths{100};
  timer.Restart();
  for (int n = 3; n >= 1; --n) {
    timer.WaitElapsed();
    tune();
    log.push_back({"second", m.last});
  }
  timer.WaitElapsed();
  log.push_back({"game on", m.last});
  tune();
  timer.Restart();
  timer.WaitElapsed();
  log.push_back({"go", m.last});
}

// The title stays for more than seven seconds from the end of the start-up.
void Title(TestMachine& m, Log& log) {
  game::rules::IntervalTimer timer(m);
  timer.Restart();
  timer.interval = game::rules::Hundredths{700};
  timer.WaitElapsed();
  log.push_back({"menu", m.last});
}

// A tune played note by note, the clock read after each: its notes take their lengths in the
// program's time.
void Tune(TestMachine& m, Log& log) {
  for (int note = 0; note < 40; ++note) {
    m.Delay(3 + note % 7 * 11);
    log.push_back({"note", m.GetTime()});
  }
}

// A wait on the timer that draws a step of an animation at every look, with no frames paced:
// each yes comes after as many steps as on the machine that never sleeps.
void Spinner(TestMachine& m, Log& log) {
  game::rules::IntervalTimer timer(m);
  timer.interval = game::rules::Hundredths{5};
  timer.Restart();
  for (int yes = 0; yes < 3;) {
    int steps = 0;
    while (!timer.Elapsed()) {
      m.Draw();
      ++steps;
    }
    log.push_back({"yes after " + std::to_string(steps) + " steps", m.last});
    ++yes;
  }
}

struct Case {
  const char* what;
  TimeOfDay start;
  Program program;
  std::vector<Arrival> keys;
  bool sleeps = true;  // whether the paced machine may sleep in it at all
};

std::vector<Case> Cases() {
  const TimeOfDay noon{12, 0, 0, 0};
  const TimeOfDay offTheTick{12, 0, 0, 37};
  return {
      {"a game at interval 50", noon, PlayGame({50}), {}},
      {"a game at interval 25", offTheTick, PlayGame({25}), {}},
      {"a game at interval 5", noon, PlayGame({5, 3, 10, 4}), {}},
      {"a game at interval 1", offTheTick, PlayGame({1, 0, 20, 3}), {}},
      {"a game at interval 0, its fastest", noon, PlayGame({0, 0, 30, 3}), {}},
      {"a drop: a not-yet, then the second interval's restart, then the next block",
       noon,
       PlayGame({50, 25, 6, 3, true}),
       {{1203, ' '}, {2604, ' '}}},
      {"a drop at interval 5, just after a fall",
       offTheTick,
       PlayGame({5, 2, 12, 4, true}),
       {{75, ' '}, {331, ' '}}},
      {"keys in the middle of long waits",
       noon,
       PlayGame({50, 25, 4, 2}),
       {{253, 'l'}, {257, 'r'}, {1733, 'u'}}},
      {"the countdown", noon, Countdown, {{500, 'x'}}},
      {"the title's seven seconds, with keys typed meanwhile",
       offTheTick,
       Title,
       {{1003, ' '}, {6995, 'a'}}},
      {"a tune of delays", noon, Tune, {}},
      {"a game across the hour", {12, 59, 58, 20}, PlayGame({50, 25, 6, 3}), {{2215, ' '}}},
      {"a game across midnight", {23, 59, 59, 3}, PlayGame({25, 25, 4, 2}), {}},
      {"a timer's wait that draws at every look", offTheTick, Spinner, {}, false},
  };
}

TEST(Pacer, TheProgramSeesWhatAMachineThatNeverSleepsShowsIt) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    EverPolling reference(c.start, c.keys);
    Log expected;
    c.program(reference, expected);
    Paced paced(c.start, c.keys);
    Log got;
    c.program(paced, got);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(got, expected);
    // And it slept: a few looks a step, not thousands.
    if (c.sleeps) {
      EXPECT_LT(paced.looks * 20, reference.looks) << paced.looks << " looks";
    }
  }
}

// The game's pace itself, on the paced machine: a fall every interval + 1 hundredths, and the
// next block's first fall as long after its restart.
TEST(Pacer, BlocksFallEveryIntervalAndOneHundredths) {
  for (const std::uint16_t interval : {0, 1, 5, 25, 50}) {
    SCOPED_TRACE(interval);
    Paced paced({12, 0, 0, 0}, {{1000 + interval * 7 + 3, ' '}});
    Log log;
    PlayGame({interval, 0, 5, 3})(paced, log);
    const Event* before = nullptr;
    int falls = 0;
    for (const Event& e : log) {
      if (e.what == "fall" || e.what == "restart") {
        if (before != nullptr && e.what == "fall") {
          EXPECT_EQ(platform::HundredthsOfDay(e.at) - platform::HundredthsOfDay(before->at),
                    interval + 1u)
              << e;
          ++falls;
        }
        before = &e;
      }
    }
    EXPECT_GE(falls, 10);
  }
}

// A wait on a timer's "not yet" ends exactly where the program's next reading differs: just past
// the hundredth it named (0.2 ms, so the clock reads the new one), or at the arrival of a key;
// at once when a key came before the word; and never later than the word from when it was
// given, should the computer's clock be set back meanwhile.
TEST(Pacer, AWaitThatNothingIsDueForEndsJustPastTheHundredthItNamed) {
  constexpr std::int64_t kUs = 1'000;
  struct Wait {
    const char* what;
    TimeOfDay start;      // the reading at steady time 0
    std::int64_t readUs;  // the program reads the clock it counts from
    std::int64_t askUs;   // then, after nothing but empty looks, gives its word
    std::uint32_t hundredths;
    std::vector<Arrival> keys;
    std::int64_t setBackUs;  // the clock set back after the reading
    std::int64_t wakeUs;     // when the wait ends
    TimeOfDay seen;          // and the reading then
  };
  const TimeOfDay noon{12, 0, 0, 0};
  const Wait waits[] = {
      {"read on the tick, one hundredth", noon, 0, 0, 1, {}, 0, 10'200, {12, 0, 0, 1}},
      {"read mid-hundredth, five", noon, 4'200, 6'000, 5, {}, 0, 50'200, {12, 0, 0, 5}},
      {"read at a hundredth's very end", noon, 9'990, 9'990, 1, {}, 0, 10'200, {12, 0, 0, 1}},
      {"read just past a tick", noon, 10'197, 10'197, 2, {}, 0, 30'200, {12, 0, 0, 3}},
      {"up to the hour", {12, 59, 59, 99}, 0, 0, 1, {}, 0, 10'200, {13, 0, 0, 0}},
      {"across midnight", {23, 59, 59, 98}, 0, 0, 3, {}, 0, 30'200, {0, 0, 0, 1}},
      {"a key arrives meanwhile", noon, 0, 0, 5, {{25, 'x'}}, 0, 25'000, {12, 0, 0, 2}},
      // At once: the look that asks is all the time that passes.
      {"a key came before the word", noon, 0, 2'000, 5, {{1, 'x'}}, 0, 2'003, {12, 0, 0, 0}},
      // Five hundredths and the margin from the look that asks.
      {"the clock set back a second", noon, 0, 0, 5, {}, 1'000'000, 50'206, {11, 59, 59, 5}},
  };
  for (const Wait& w : waits) {
    SCOPED_TRACE(w.what);
    Paced paced(w.start, w.keys);
    paced.BusyUntil(w.readUs * kUs);
    const TimeOfDay last = paced.GetTime();
    paced.SetClockBack(w.setBackUs * kUs);
    paced.BusyUntil(w.askUs * kUs);
    const TimeOfDay seen = paced.GetTimeWhenDue(last, w.hundredths);
    EXPECT_EQ(paced.SteadyNs(), w.wakeUs * kUs);
    EXPECT_EQ((Event{"reading", seen}), (Event{"reading", w.seen}));
  }
}

}  // namespace
