#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/clock.h"

namespace platform::machine {

// The two clocks a machine has: steady time for its waits, wall time for the program's
// readings. Distinct types, so the two cannot meet in one expression.
using SteadyTime = std::chrono::time_point<std::chrono::steady_clock, std::chrono::nanoseconds>;
using WallTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// What the pacer needs of a backend.
class PacerDevice {
 public:
  virtual ~PacerDevice() = default;
  virtual SteadyTime SteadyNow() = 0;
  // The clock the program reads.
  virtual WallTime WallNow() = 0;
  // The keys and clicks taken from the device so far, read by the program or not.
  virtual std::uint64_t Arrivals() = 0;
  // A count that moves whenever the program draws (the framebuffer's version).
  virtual std::uint64_t Drawn() { return 0; }
  // Whether an arrival ends a nap (keys typed at a terminal do not: only a look finds them).
  virtual bool InputWakes() { return true; }
  // Sleeps until `deadline`, handling the device's events and showing the frame meanwhile;
  // with `untilArrivalsPast`, also until Arrivals() differs from it (at once when it does).
  virtual void SleepUntil(SteadyTime deadline, std::optional<std::uint64_t> untilArrivalsPast) = 0;
};

// A device whose clocks are the functions `Steady` and `Wall`, in nanoseconds.
template <std::int64_t (*Steady)(), std::int64_t (*Wall)()>
class ClockedPacerDevice : public PacerDevice {
 public:
  SteadyTime SteadyNow() final { return SteadyTime(std::chrono::nanoseconds(Steady())); }
  WallTime WallNow() final { return WallTime(std::chrono::nanoseconds(Wall())); }
};

// Where a machine that sleeps does so, so that the program never knows: it gets the clock
// readings and the answers to its looks for a key that a machine polling without pause would
// give it, apart from when the keys arrive.
//
// A reading is given at once, and so is a look for a key: the program may act on either,
// even on the same hundredth read twice (a timer restarting just after its yes). The one
// sleep at a look is where the program has said that the answer cannot matter yet: a reading
// asked for with ReadingWhenDue, which waits until the hundredth named or until a key
// arrives, and only when since the reading it counts from the program has done nothing but
// look for keys and find none (it has not drawn either). So a word never outlives the question that
// gave it: a key, a new reading or any other act of the program in between and the reading comes at
// once. The other sleeps are the program's own waits: for input, for the next animation frame.
class Pacer {
 public:
  static constexpr std::chrono::nanoseconds kHundredth{10'000'000};
  // A wait for a hundredth ends just past it, so the clock then reads the new one.
  static constexpr std::chrono::nanoseconds kPastTheTick{200'000};
  // A wait for input looks again this often even when nothing comes (a device may wake
  // sooner for its own ends).
  static constexpr std::chrono::nanoseconds kLongWait{1'000'000'000};
  // Animations run at 60 frames a second whatever the display's refresh.
  static constexpr std::chrono::nanoseconds kAnimationFrame{16'666'667};

  explicit Pacer(PacerDevice& device) : device_(device) {}

  // A reading of the clock, at once.
  TimeOfDay Reading();
  // A reading for a question whose answer stays what it was at `last`, the program's last
  // reading, until `hundredths` have passed since it, unless a key arrives (see above).
  TimeOfDay ReadingWhenDue(const TimeOfDay& last, std::uint32_t hundredths);
  // The program did something other than look for a key and find none: a key it was given,
  // a sound, a wait.
  void NoteProgramAct() { quiet_ = false; }
  // Waits until `arrived()` (which takes what has come) says there is input.
  void WaitForInput(const std::function<bool()>& arrived);
  // Returns at the next 1/60 s step after the last call; far behind, it starts afresh.
  void PaceFrame();
  // The last reading given, if any.
  std::optional<TimeOfDay> LastReading() const { return last_; }

 private:
  PacerDevice& device_;
  // The last reading (none yet), the wall time of its hundredth's start, and the arrivals
  // and drawing then.
  std::optional<TimeOfDay> last_;
  WallTime lastTick_{};
  std::uint64_t arrivalsAtReading_ = 0;
  std::uint64_t drawnAtReading_ = 0;
  bool quiet_ = false;  // nothing but empty looks since the last reading
  std::optional<SteadyTime> lastPace_;
};

}  // namespace platform::machine
