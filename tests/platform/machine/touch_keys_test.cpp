/*
 * Presses named touch buttons at made-up times and checks the strokes that land in a KeyBuffer.
 * Button takes a press or release, and Repeat, called later with the time then, adds the further
 * strokes of a held direction. Both return how many strokes they added, which is held against what
 * Drain takes out. No clock is read, so looks can fall just before and just after a repeat is due.
 */
#include "platform/machine/touch_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "strokes.h"

namespace {

using platform::KeyBuffer;
using platform::machine::TouchKeys;
using namespace keys_testing;

constexpr std::int64_t kMs = 1'000'000;

TEST(TouchKeys, ButtonsGiveTheKeyboardsKeysByTheirNames) {
  struct Case {
    const char* name;
    Strokes strokes;
  };
  const std::vector<Case> cases = {
      {"up", {X(scan::kUp)}},
      {"down", {X(scan::kDown)}},
      {"left", {X(scan::kLeft)}},
      {"right", {X(scan::kRight)}},
      {"space", {C(' ')}},
      {"enter", {C(13)}},
      {"esc", {C(27)}},
      {"p", {C('p')}},
      {"s", {C('s')}},
      {"+", {C('+')}},
      {"-", {C('-')}},
      {"pgup", {X(scan::kPgUp)}},
      {"pgdn", {X(scan::kPgDn)}},
      {"ins", {X(scan::kIns)}},
      {"del", {X(scan::kDel)}},
      {"", {}},
      {"jump", {}},
      {"Up", {}},
  };
  for (const Case& c : cases) {
    // A fresh pair for each case, so nothing is held over. Names match exactly: "up" gives a
    // stroke, while "Up", "jump" and an empty name give none and count 0.
    TouchKeys touch;
    KeyBuffer buffer;
    const int pressed = touch.Button(c.name, true, 0, buffer);
    const int released = touch.Button(c.name, false, 10 * kMs, buffer);
    const Strokes got = Drain(buffer);
    EXPECT_EQ(got, c.strokes) << c.name << ": got " << Show(got);
    EXPECT_EQ(pressed, static_cast<int>(c.strokes.size())) << c.name;
    EXPECT_EQ(released, 0) << c.name;
  }
}

// One button going down or up, or a look for a due repeat, at a time in milliseconds.
struct Step {
  // kReset is the touches being lost. It and kLook name no button, and Reset takes no time, so its
  // ms just marks its place.
  enum Kind { kDown, kUp, kLook, kReset } kind;
  std::string name;
  double ms = 0;
};
Step Down(const char* name, double ms) {
  return {Step::kDown, name, ms};
}
Step Up(const char* name, double ms) {
  return {Step::kUp, name, ms};
}
Step Look(double ms) {
  return {Step::kLook, "", ms};
}
Step Reset(double ms) {
  return {Step::kReset, "", ms};
}

TEST(TouchKeys, AHeldDirectionRepeatsAsAHeldKeyAndNoOtherButtonDoes) {
  struct Script {
    const char* what;
    std::vector<Step> steps;
    Strokes strokes;
  };
  const auto up = X(scan::kUp), left = X(scan::kLeft);
  // A repeat each 33.3 ms after the first half second.
  const std::vector<Script> scripts = {
      {"not before the delay", {Down("left", 100), Look(599.9)}, {left}},
      {"at the delay, then at the rate",
       {Down("left", 100), Look(600), Look(633), Look(633.4), Look(666.6), Look(666.7)},
       {left, left, left, left}},
      {"a late look gives one", {Down("up", 0), Look(3000), Look(3000)}, {up, up}},
      {"the release ends it",
       {Down("left", 0), Look(500), Up("left", 510), Look(2000)},
       {left, left}},
      {"the release of another button leaves it",
       {Down("left", 0), Up("up", 100), Look(500)},
       {left, left}},
      {"the direction pressed last repeats",
       {Down("left", 0), Down("up", 300), Look(600), Look(800)},
       {left, up, up}},
      {"letting go of the earlier one leaves it repeating",
       {Down("left", 0), Down("up", 300), Up("left", 400), Look(800)},
       {left, up, up}},
      {"another button's press ends it",
       {Down("left", 0), Down("space", 200), Look(2000)},
       {left, C(' ')}},
      {"a drop, a page or a save held gives one",
       {Down("space", 0), Down("pgdn", 10), Down("s", 20), Look(2000)},
       {C(' '), X(scan::kPgDn), C('s')}},
      {"losing the touches ends it", {Down("right", 0), Reset(100), Look(2000)}, {X(scan::kRight)}},
  };
  for (const Script& s : scripts) {
    TouchKeys touch;
    KeyBuffer buffer;
    Strokes got;
    for (const Step& step : s.steps) {
      // The cast drops any fraction of a nanosecond. With left down at 100, repeats fall due at
      // 600, about 633.33 and about 666.67, so the looks at 633 and 666.6 give none while those at
      // 633.4 and 666.7 give one each.
      const auto ns = static_cast<std::int64_t>(step.ms * kMs);
      int answered = 0;
      switch (step.kind) {
        case Step::kDown:
          // A new direction takes over the repeat with a half second of its own: with left down at
          // 0 and up at 300, the look at 600 gives nothing and the one at 800 gives up.
          answered = touch.Button(step.name, true, ns, buffer);
          break;
        case Step::kUp:
          answered = touch.Button(step.name, false, ns, buffer);
          break;
        case Step::kLook:
          // Missed repeats don't pile up: with up down at 0, the first look at 3000 adds one
          // stroke and the second adds none.
          answered = touch.Repeat(ns, buffer);
          break;
        case Step::kReset:
          touch.Reset();
          break;
      }
      // Emptied after each step, so the count answers for that step alone. After a reset answered
      // is still 0, so the buffer must be empty.
      const Strokes these = Drain(buffer);
      EXPECT_EQ(static_cast<int>(these.size()), answered) << s.what;
      got.insert(got.end(), these.begin(), these.end());
    }
    EXPECT_EQ(got, s.strokes) << s.what << ": got " << Show(got);
  }
}

// The machine wakes for the repeat: it must know when it is due, and that none is once the
// direction is let go.
TEST(TouchKeys, SaysWhenTheHeldDirectionRepeatsNext) {
  TouchKeys touch;
  KeyBuffer buffer;
  EXPECT_FALSE(touch.NextRepeatNs().has_value());
  touch.Button("down", true, 1000 * kMs, buffer);
  EXPECT_EQ(touch.NextRepeatNs(), 1500 * kMs);
  touch.Repeat(1500 * kMs, buffer);
  EXPECT_EQ(touch.NextRepeatNs(), 1500 * kMs + platform::machine::kRepeatIntervalNs);
  touch.Button("down", false, 1510 * kMs, buffer);
  EXPECT_FALSE(touch.NextRepeatNs().has_value());
  touch.Button("esc", true, 1600 * kMs, buffer);
  EXPECT_FALSE(touch.NextRepeatNs().has_value());
}

}  // namespace
