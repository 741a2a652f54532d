#include "platform/machine/paused_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::machine::PausedClock;

// Something done to the clock at a reading of the one underneath: a stop, a start again, or a
// look at what the machine reads then.
struct Step {
  enum Kind { kStop, kGo, kRead } kind;
  std::int64_t at;
  std::int64_t reads = 0;  // for kRead
};
Step Stop(std::int64_t at) {
  return {Step::kStop, at};
}
Step Go(std::int64_t at) {
  return {Step::kGo, at};
}
Step Read(std::int64_t at, std::int64_t reads) {
  return {Step::kRead, at, reads};
}

TEST(PausedClock, LeavesOutEverySpanItStood) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case kCases[] = {
      {"never stopped", {Read(0, 0), Read(5'000, 5'000)}},
      {"stands at its stop",
       {Read(1'000, 1'000), Stop(1'000), Read(1'000, 1'000), Read(9'000, 1'000)}},
      {"goes on from where it stood",
       {Stop(1'000), Go(11'000), Read(11'000, 1'000), Read(11'500, 1'500)}},
      {"two stops add up",
       {Stop(100), Go(300), Read(400, 200), Stop(500), Read(800, 300), Go(1'000),
        Read(1'100, 400)}},
      {"a second stop while stopped keeps the first",
       {Stop(100), Stop(600), Go(1'100), Read(1'100, 100)}},
      {"going on while going changes nothing", {Go(100), Read(500, 500)}},
      {"a clock set back while stopped leaves nothing out",
       {Stop(5'000), Go(2'000), Read(2'500, 2'500)}},
      {"a stop of no length", {Stop(700), Go(700), Read(900, 900)}},
  };
  for (const Case& c : kCases) {
    PausedClock clock;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::kStop:
          clock.Stop(step.at);
          break;
        case Step::kGo:
          clock.Go(step.at);
          break;
        case Step::kRead:
          EXPECT_EQ(clock.Reading(step.at), step.reads) << c.what << " at " << step.at;
          break;
      }
    }
  }
}

// The program's two clocks, its waits' and its time of day, each stopped at its own reading of
// the same moments: after the stop they are as far apart as before, so a wait reckoned on one
// for a reading of the other ends when it did before the stop.
TEST(PausedClock, TwoClocksStoppedTogetherKeepTheirDistance) {
  constexpr std::int64_t kWallAhead = 1'700'000'000'000'000'000;
  PausedClock steady;
  PausedClock wall;
  const auto stopAt = [&](std::int64_t t) {
    steady.Stop(t);
    wall.Stop(t + kWallAhead);
  };
  const auto goAt = [&](std::int64_t t) {
    steady.Go(t);
    wall.Go(t + kWallAhead);
  };
  stopAt(2'000'000'000);
  goAt(32'000'000'000);
  stopAt(40'000'000'000);
  goAt(41'000'000'000);
  for (std::int64_t t : {41'000'000'000LL, 50'000'000'000LL}) {
    EXPECT_EQ(wall.Reading(t + kWallAhead) - steady.Reading(t), kWallAhead);
    EXPECT_EQ(steady.Reading(t), t - 31'000'000'000);
  }
}

}  // namespace
