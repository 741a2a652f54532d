#include "platform/sdl/sdl_machine.h"

#include <iostream>
#include <string>
#include <utility>

#include "platform/machine/clocks.h"
#include "platform/program_end.h"
#include "platform/replay/recorded_run.h"
#include "platform/replay/replay_backends.h"
#include "platform/sdl/window_machine.h"

namespace platform::sdl {

using machine::kNsPerHundredth;
using machine::kNsPerMs;
using machine::SteadyClockNs;

Machine::Machine(MachineOptions options)
    : window_(std::make_unique<WindowMachine>(std::move(options))) {}

Machine::~Machine() = default;

Backend Machine::GetBackend() {
  return window_->GetBackend();
}

void Machine::FlushText() {
  window_->FlushText();
}

bool Machine::WindowOpen() const {
  return window_->Screen().Window() != nullptr;
}

bool Machine::HasAudio() const {
  return window_->Sound().HasDevice();
}

std::int64_t Machine::AudioFrames() const {
  return window_->Sound().DeviceFrames();
}

std::int64_t Machine::LateSpeakerCalls() const {
  return window_->Sound().LateCalls();
}

std::int64_t Machine::LateSpeakerChanges() const {
  return window_->Sound().LateChanges();
}

std::string Machine::PresenterName() const {
  return window_->Screen().PresenterName();
}

bool Machine::ReplayIdle(std::int64_t deadlineNs) {
  return window_->ReplayIdle(deadlineNs);
}

namespace {

// A replay in the window keeps the recorded pace: each new reading of the clock comes when as
// much time has passed since the first as had passed in the recorded run, and a wait for a key
// takes as long as it took. Meanwhile the window shows the frame and takes its events; an Esc
// typed ends the replay.
class WindowPace : public ReplayPace {
 public:
  explicit WindowPace(Machine& machine) : machine_(machine) {}
  bool EndedByEsc() const { return esc_; }

  void Reading(const TimeOfDay& t) override {
    if (!anchored_) {
      anchored_ = true;
      dueNs_ = SteadyClockNs();
    } else {
      const std::int64_t moved = HundredthsFrom(lastReading_, t);
      // A reading earlier than the last (the computer's clock set back) takes no time.
      if (moved < kHundredthsPerDay / 2) {
        dueNs_ += moved * kNsPerHundredth;
      }
    }
    lastReading_ = t;
    Idle(dueNs_);
  }
  void Polled(bool /*bufferEmpty*/) override { Idle(0); }
  void Waited(std::uint64_t ms) override {
    Idle(SteadyClockNs() + static_cast<std::int64_t>(ms) * kNsPerMs);
  }

 private:
  void Idle(std::int64_t deadlineNs) {
    if (machine_.ReplayIdle(deadlineNs)) {
      esc_ = true;
      Halt(0);
    }
  }

  Machine& machine_;
  bool anchored_ = false;
  TimeOfDay lastReading_;
  std::int64_t dueNs_ = 0;  // when the last reading is due, on the steady clock
  bool esc_ = false;
};

}  // namespace

int ReplayOnMachine(const char* recordPath, const char* name, MachineOptions options,
                    int (*program)(Platform&)) {
  RecordedRun taped(name, name, std::cerr);
  if (!taped.ReplayFrom(recordPath)) {
    return kUsageError;
  }
  // A close of the window comes as Esc, which ends the replay rather than the program.
  options.onClose = OnClose::kEscape;
  Machine machine(options);
  WindowPace pace(machine);
  Platform platform(taped.Wrap(machine.GetBackend(), &pace, nullptr), taped.Replayed().argument);
  const int status = RunProgram(platform, [&] { return program(platform); });
  machine.FlushText();
  if (pace.EndedByEsc()) {
    return 0;
  }
  return taped.End(status) ? status : kReplayMismatch;
}

int RecordOnMachine(const char* recordPath, const char* name, const MachineOptions& options,
                    int (*program)(Platform&)) {
  RecordedRun taped(name, name, std::cerr);
  if (const int refused = taped.RecordToFile(recordPath, "", true); refused != 0) {
    return refused;
  }
  Machine machine(options);
  const std::int64_t start = SteadyClockNs();
  const auto elapsedMs = [start] {
    return static_cast<std::uint64_t>((SteadyClockNs() - start) / kNsPerMs);
  };
  Platform platform(taped.Wrap(machine.GetBackend(), nullptr, elapsedMs), "");
  const int status = RunProgram(platform, [&] { return program(platform); });
  taped.End(status);
  machine.FlushText();
  return taped.Status(status);
}

int RunOnMachine(int argc, char** argv, const MachineOptions& options, int (*program)(Platform&)) {
  Machine machine(options);
  Platform platform(machine.GetBackend(), argc > 1 ? argv[1] : "");
  const int status = RunProgram(platform, [&] { return program(platform); });
  // The last lines are read before the program is gone.
  machine.FlushText();
  return status;
}

}  // namespace platform::sdl

#if defined(TOLVO_SANITIZE)
// The system's window and sound libraries keep some memory until the process ends; the leak
// checker of the sanitizer builds is told so, to keep its reports about our code.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libGL\nleak:libEGL\n"
         "leak:libgallium\nleak:_dri.so\nleak:libLLVM\nleak:libfontconfig\nleak:libpulse\n"
         "leak:libasound\nleak:libXi\nleak:libXext\nleak:libXcursor\n";
}
#endif
