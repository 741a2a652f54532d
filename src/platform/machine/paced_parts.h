#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/machine/pacer.h"
#include "platform/machine/speaker_timeline.h"

namespace platform::machine {

// What a machine that sleeps needs for its pacer and for its speaker's timeline, over the
// machine `M`'s
//   std::uint64_t Arrivals(), std::uint64_t Drawn(), and if an arrival may not end a wait
//   bool InputWakes() (see PacerDevice), and
//   void WaitUntil(std::int64_t deadlineNs, std::optional<std::uint64_t> untilArrivalsPast),
//   which sleeps as PacerDevice::SleepUntil does, in nanoseconds of `Steady`;
// the program's clock is `Wall`. A machine whose members are private makes this its friend.
template <class M, std::int64_t (*Steady)(), std::int64_t (*Wall)()>
class PacedParts {
 public:
  explicit PacedParts(M& m) : device_(m), time_(m), pacer_(device_) {}
  PacedParts(const PacedParts&) = delete;
  PacedParts& operator=(const PacedParts&) = delete;

  Pacer& pacer() { return pacer_; }
  const Pacer& pacer() const { return pacer_; }
  // Real time for the speaker's timeline; the machine stays alive while a note plays.
  RealTime& time() { return time_; }
  // The program's reading: at once with no `last`, else the reading for a question whose
  // answer stays what it was at `last` for `hundredths` (Pacer::ReadingWhenDue).
  TimeOfDay Read(const TimeOfDay* last, std::uint32_t hundredths) {
    return last != nullptr ? pacer_.ReadingWhenDue(*last, hundredths) : pacer_.Reading();
  }

 private:
  class Device final : public ClockedPacerDevice<Steady, Wall> {
   public:
    explicit Device(M& m) : m_(m) {}
    std::uint64_t Arrivals() override { return m_.Arrivals(); }
    std::uint64_t Drawn() override { return m_.Drawn(); }
    bool InputWakes() override {
      if constexpr (requires { m_.InputWakes(); }) {
        return m_.InputWakes();
      } else {
        return true;
      }
    }
    void SleepUntil(SteadyTime deadline, std::optional<std::uint64_t> untilArrivalsPast) override {
      m_.WaitUntil(deadline.time_since_epoch().count(), untilArrivalsPast);
    }

   private:
    M& m_;
  };

  class Time final : public RealTime {
   public:
    explicit Time(M& m) : m_(m) {}
    std::int64_t NowNs() override { return Steady(); }
    void WaitUntilNs(std::int64_t when) override { m_.WaitUntil(when, std::nullopt); }

   private:
    M& m_;
  };

  Device device_;
  Time time_;
  Pacer pacer_;
};

}  // namespace platform::machine
