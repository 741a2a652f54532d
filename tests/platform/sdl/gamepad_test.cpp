/*
 * Checks how controller buttons and stick movements become key strokes, and when a held direction
 * repeats. Times are handed in as nanoseconds, so nothing here sleeps or needs a real controller.
 * Most tests are tables of scripts: ExpectStrokes plays a script's steps on its own translator,
 * empties the buffer after each step and compares the gathered strokes with the expected ones. The
 * last two tests call the translator and the set of controllers directly, to check the time of the
 * next repeat as well.
 */
#include "platform/machine/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "strokes.h"

namespace {

using platform::KeyBuffer;
using platform::machine::GamepadTranslator;
using namespace keys_testing;

// Nanoseconds in a millisecond; the translator takes its times in nanoseconds.
constexpr std::int64_t kMs = 1'000'000;

// One thing the controller does, or a look for a due repeat, at a time in milliseconds.
struct Step {
  // Chooses the call that ExpectStrokes makes: kDown and kUp go to Button, kAxis to Axis, kLook to
  // Repeat and kEndRepeat to EndRepeat.
  enum Kind { kDown, kUp, kAxis, kLook, kEndRepeat } kind;
  int what = 0;  // the button or axis
  // Read for kAxis steps alone: how far the stick is pushed, with its sign.
  int value = 0;
  // A fraction is allowed so that a script can look just before and just after a repeat that falls
  // due at 33.3 ms.
  double ms = 0;
};
Step Down(int button, double ms = 0) {
  return {Step::kDown, button, 0, ms};
}
Step Up(int button, double ms = 0) {
  return {Step::kUp, button, 0, ms};
}
Step Stick(int axis, int value, double ms = 0) {
  return {Step::kAxis, axis, value, ms};
}
Step Look(double ms) {
  return {Step::kLook, 0, 0, ms};
}
// The machine stood still meanwhile.
Step EndRepeat() {
  // The time stays 0 and is not used, as EndRepeat takes none.
  return {Step::kEndRepeat};
}

struct Script {
  const char* what;
  std::vector<Step> steps;
  Strokes strokes;
};

// Runs each script on a fresh translator; also checks that each call answers the keys it gave.
void ExpectStrokes(const std::vector<Script>& scripts) {
  for (const Script& s : scripts) {
    // A new translator for each script keeps a direction still held at the end of one from
    // repeating in the next.
    GamepadTranslator pad;
    KeyBuffer buffer;
    Strokes got;
    for (const Step& step : s.steps) {
      const auto ns = static_cast<std::int64_t>(step.ms * kMs);
      // Stays 0 for kEndRepeat, so the check below also demands that ending a repeat puts no key
      // in the buffer.
      int answered = 0;
      switch (step.kind) {
        case Step::kDown:
          answered = pad.Button(step.what, true, ns, buffer);
          break;
        case Step::kUp:
          answered = pad.Button(step.what, false, ns, buffer);
          break;
        case Step::kAxis:
          answered = pad.Axis(step.what, step.value, ns, buffer);
          break;
        case Step::kLook:
          answered = pad.Repeat(ns, buffer);
          break;
        case Step::kEndRepeat:
          pad.EndRepeat();
          break;
      }
      // Emptying the buffer after each step lets the number of keys be held against this one
      // call's answer.
      const Strokes these = Drain(buffer);
      EXPECT_EQ(static_cast<int>(these.size()), answered) << s.what;
      got.insert(got.end(), these.begin(), these.end());
    }
    EXPECT_EQ(got, s.strokes) << s.what << ": got " << Show(got);
  }
}

// Not to be mixed up with Step::kUp and Step::kDown, which are the release and the press of a
// button and not directions.
const platform::KeyStroke kUpKey = X(scan::kUp), kDownKey = X(scan::kDown),
                          kLeftKey = X(scan::kLeft), kRightKey = X(scan::kRight);

// The unused buttons include SDL's INVALID, which is -1, and MAX, one past the last button, so
// numbers outside the real range must be ignored too. The last row shows that holding a button
// that is no direction gives its key once, even when looked at two seconds later.
TEST(GamepadTranslator, ButtonsGiveTheKeysThePlayerNeedsAndTheRestNothing) {
  ExpectStrokes({
      {"D-pad up", {Down(SDL_CONTROLLER_BUTTON_DPAD_UP)}, {kUpKey}},
      {"D-pad down", {Down(SDL_CONTROLLER_BUTTON_DPAD_DOWN)}, {kDownKey}},
      {"D-pad left", {Down(SDL_CONTROLLER_BUTTON_DPAD_LEFT)}, {kLeftKey}},
      {"D-pad right", {Down(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}, {kRightKey}},
      {"south: Space", {Down(SDL_CONTROLLER_BUTTON_A)}, {C(' ')}},
      {"east: Esc", {Down(SDL_CONTROLLER_BUTTON_B)}, {C(27)}},
      {"west: Enter", {Down(SDL_CONTROLLER_BUTTON_X)}, {C(13)}},
      {"north: Enter", {Down(SDL_CONTROLLER_BUTTON_Y)}, {C(13)}},
      {"Start: p", {Down(SDL_CONTROLLER_BUTTON_START)}, {C('p')}},
      {"Back: Esc", {Down(SDL_CONTROLLER_BUTTON_BACK)}, {C(27)}},
      {"the release gives nothing",
       {Down(SDL_CONTROLLER_BUTTON_A), Up(SDL_CONTROLLER_BUTTON_A), Down(SDL_CONTROLLER_BUTTON_A)},
       {C(' '), C(' ')}},
      {"unused buttons",
       {Down(SDL_CONTROLLER_BUTTON_GUIDE), Down(SDL_CONTROLLER_BUTTON_LEFTSTICK),
        Down(SDL_CONTROLLER_BUTTON_RIGHTSTICK), Down(SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
        Down(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), Down(SDL_CONTROLLER_BUTTON_MISC1),
        Down(SDL_CONTROLLER_BUTTON_PADDLE1), Down(SDL_CONTROLLER_BUTTON_TOUCHPAD),
        Down(SDL_CONTROLLER_BUTTON_INVALID), Down(SDL_CONTROLLER_BUTTON_MAX)},
       {}},
      {"a button held does not repeat", {Down(SDL_CONTROLLER_BUTTON_A), Look(2000)}, {C(' ')}},
  });
}

// Two thresholds are at work. A push counts from 16000 (15999 gives nothing), but it ends only
// nearer the middle, somewhere between 11000, which still holds, and 9000, which lets go. So
// 17000, 11000, 16500 gives one Right, while 17000, 9000, 17000 gives two. In the diagonal, x at
// -20000 gives Left first, then y at 25000 is the larger and gives Down.
TEST(GamepadTranslator, TheLeftStickIsTheCursorKeysPastItsDeadZone) {
  const int x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY;
  ExpectStrokes({
      {"resting and drifting", {Stick(x, 3000), Stick(y, -8000), Stick(x, 15999)}, {}},
      {"right", {Stick(x, 16000)}, {kRightKey}},
      {"left", {Stick(x, -32768)}, {kLeftKey}},
      {"up is negative", {Stick(y, -20000)}, {kUpKey}},
      {"down", {Stick(y, 32767)}, {kDownKey}},
      {"a diagonal goes the way pushed further",
       {Stick(x, -20000), Stick(y, 25000)},
       {kLeftKey, kDownKey}},
      {"the other sticks and the triggers",
       {Stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767), Stick(SDL_CONTROLLER_AXIS_RIGHTY, -32768),
        Stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767),
        Stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)},
       {}},
      {"moving further while pushed gives no more",
       {Stick(x, 17000), Stick(x, 32767)},
       {kRightKey}},
      // Let go only well inside the push: a stick held at the edge does not chatter.
      {"wavering at the edge",
       {Stick(x, 17000), Stick(x, 12000), Stick(x, 17000), Stick(x, 11000), Stick(x, 16500)},
       {kRightKey}},
      {"let go and pushed again",
       {Stick(x, 17000), Stick(x, 9000), Stick(x, 17000)},
       {kRightKey, kRightKey}},
      {"swung from left to right", {Stick(x, -30000), Stick(x, 30000)}, {kLeftKey, kRightKey}},
  });
}

// Pressed at 100 ms, a direction is due at 600, then at 633.33 and 666.67. The look at 633.4 is
// slightly late, yet the one at 666.7 still gives a key, so the rate is kept from the due time and
// not from the look. A long overdue look differs: after the one at 2000 the next repeat is due at
// 2033.33, and the missed repeats are not made up.
TEST(GamepadTranslator, AHeldDirectionRepeatsAfterADelayAtASteadyRate) {
  const int x = SDL_CONTROLLER_AXIS_LEFTX;
  // One direction repeats at a time, with a delay counted from its own press: with Up pressed at
  // 300 while Left is held, the look at 600 gives nothing and the one at 800 gives Up.
  const int left = SDL_CONTROLLER_BUTTON_DPAD_LEFT, up = SDL_CONTROLLER_BUTTON_DPAD_UP;
  // A repeat each 33.3 ms after the first half second.
  ExpectStrokes({
      {"not before the delay", {Down(left, 100), Look(599.9)}, {kLeftKey}},
      {"at the delay, then at the rate",
       {Down(left, 100), Look(600), Look(633), Look(633.4), Look(666.6), Look(666.7)},
       {kLeftKey, kLeftKey, kLeftKey, kLeftKey}},
      {"the stick too",
       {Stick(x, -30000, 0), Look(500), Look(533.4)},
       {kLeftKey, kLeftKey, kLeftKey}},
      {"a late look gives one, and the rate starts again from it",
       {Down(left, 0), Look(500), Look(2000), Look(2000), Look(2033.3), Look(2033.4)},
       {kLeftKey, kLeftKey, kLeftKey, kLeftKey}},
      {"the release ends it",
       {Down(left, 0), Look(500), Up(left, 510), Look(2000)},
       {kLeftKey, kLeftKey}},
      {"letting go of the stick ends it",
       {Stick(x, -30000, 0), Stick(x, 0, 400), Look(2000)},
       {kLeftKey}},
      {"the direction pressed last repeats",
       {Down(left, 0), Down(up, 300), Look(600), Look(800)},
       {kLeftKey, kUpKey, kUpKey}},
      {"letting go of the earlier one leaves it repeating",
       {Down(left, 0), Down(up, 300), Up(left, 400), Look(800)},
       {kLeftKey, kUpKey, kUpKey}},
      {"letting go of the last one ends the repeat, as on a keyboard",
       {Down(left, 0), Down(up, 300), Up(up, 400), Look(2000)},
       {kLeftKey, kUpKey}},
      {"the stick swung round starts the delay again",
       {Stick(x, -30000, 0), Stick(x, 30000, 400), Look(600), Look(900)},
       {kLeftKey, kRightKey, kRightKey}},
      {"another button's press ends it",
       {Down(left, 0), Down(SDL_CONTROLLER_BUTTON_A, 200), Look(2000)},
       {kLeftKey, C(' ')}},
  });
}

// What is held while the machine stands still types nothing more, not even when the stick
// moves on in the same direction; pressed again, it types and repeats as before.
TEST(GamepadTranslator, AnEndedRepeatWaitsForTheNextPress) {
  const int x = SDL_CONTROLLER_AXIS_LEFTX;
  const int left = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
  // The looks at 700 test the new press's own delay: pressed again at 200, the direction is due
  // 500 ms later.
  ExpectStrokes({
      {"a held button", {Down(left, 0), EndRepeat(), Look(2000)}, {kLeftKey}},
      {"the button let go and pressed again",
       {Down(left, 0), EndRepeat(), Up(left, 100), Down(left, 200), Look(700)},
       {kLeftKey, kLeftKey, kLeftKey}},
      {"a held stick",
       {Stick(x, -30000, 0), EndRepeat(), Stick(x, -29000, 100), Look(2000)},
       {kLeftKey}},
      {"the stick let go and pushed again",
       {Stick(x, -30000, 0), EndRepeat(), Stick(x, 0, 100), Stick(x, -30000, 200), Look(700)},
       {kLeftKey, kLeftKey, kLeftKey}},
  });
}

// The answer is a point in time, not a span, and is empty when no direction is held. A look at
// exactly the due time counts as due.
TEST(GamepadTranslator, SaysWhenTheHeldDirectionRepeatsNext) {
  GamepadTranslator pad;
  KeyBuffer buffer;
  EXPECT_FALSE(pad.NextRepeatNs().has_value());
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, 1000 * kMs, buffer);
  EXPECT_EQ(pad.NextRepeatNs(), 1500 * kMs);
  pad.Repeat(1500 * kMs, buffer);
  EXPECT_EQ(pad.NextRepeatNs(), 1500 * kMs + platform::machine::kPadRepeatIntervalNs);
  // Let go before the next repeat is due, so the time that was already set must be cleared.
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, 1510 * kMs, buffer);
  EXPECT_FALSE(pad.NextRepeatNs().has_value());
  // A button's press gives nothing to wake for.
  pad.Button(SDL_CONTROLLER_BUTTON_START, true, 1600 * kMs, buffer);
  EXPECT_FALSE(pad.NextRepeatNs().has_value());
}

// Two controllers each holding a direction: the set wakes for the sooner repeat, and a look
// gives each controller's due repeat in the order of their numbers; a controller let go of
// gives no more.
TEST(GamepadSet, RepeatsEveryControllersHeldDirection) {
  platform::machine::GamepadSet pads;
  KeyBuffer buffer;
  EXPECT_FALSE(pads.NextRepeatNs().has_value());
  // Indexing the empty set adds the controller. Number 7 is pressed before 3, so the first strokes
  // come in the order of the calls, unlike those from Repeat.
  pads[7].Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true, 1100 * kMs, buffer);
  pads[3].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 1000 * kMs, buffer);
  EXPECT_EQ(Drain(buffer), (Strokes{kUpKey, kLeftKey}));
  EXPECT_EQ(pads.NextRepeatNs(), 1500 * kMs);
  // At 1550 controller 3 is overdue since 1500, but 7 is not due until 1600, hence one key. The
  // next for 3 is then about 1583.3, still the sooner of the two.
  EXPECT_EQ(pads.Repeat(1550 * kMs, buffer), 1);
  EXPECT_EQ(pads.NextRepeatNs(), 1550 * kMs + platform::machine::kPadRepeatIntervalNs);
  // Both are due by now and give one key each, 3 before 7.
  EXPECT_EQ(pads.Repeat(1700 * kMs, buffer), 2);
  EXPECT_EQ(Drain(buffer), (Strokes{kLeftKey, kLeftKey, kUpKey}));
  // Controller 3 is removed with its direction still held; its repeat must go with it, so the look
  // at 5000 finds only 7.
  pads.Remove(3);
  EXPECT_EQ(pads.Find(3), nullptr);
  ASSERT_NE(pads.Find(7), nullptr);
  EXPECT_EQ(pads.Repeat(5000 * kMs, buffer), 1);
  EXPECT_EQ(Drain(buffer), (Strokes{kUpKey}));
  // With 3 back in the set and 7 still held, EndRepeats has two repeats to end.
  pads[3].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 5000 * kMs, buffer);
  Drain(buffer);
  pads.EndRepeats();
  EXPECT_FALSE(pads.NextRepeatNs().has_value());
  EXPECT_EQ(pads.Repeat(9000 * kMs, buffer), 0);
}

}  // namespace
