#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/machine/speaker_queue.h"
#include "platform/machine/speaker_renderer.h"
#include "platform/machine/speaker_timeline.h"

namespace platform::machine {

// The speaker's sound on a machine whose sound device rests: the program's timeline, the
// stream (queue and renderer) a device plays while it is awake, and the speaker's late calls
// and changes counted over every timeline and stream.
//
// A device that keeps playing silence still costs the machine (its callback runs a hundred
// times a second or more), so once nothing has sounded for `restAfterNs` it may rest: RestDue
// says when, the backend lets its device go and says so with Rested. Silence then keeps its
// timing on a timeline of its own; the backend wakes its device for the next tone, on a new
// stream. Opening and closing the device is the backend's.
class SpeakerOutput {
 public:
  SpeakerOutput(RealTime& time, std::size_t queueCapacity, std::int64_t restAfterNs);

  // A stream for a device that starts now.
  SpeakerRenderer& StartStream();
  // The device could not take the stream after all.
  void DropStream();
  // The renderer of the stream the device plays; nullptr while none does.
  SpeakerRenderer* Renderer() const { return renderer_.get(); }

  bool HasTimeline() const { return timeline_ != nullptr; }
  // The timeline for a call of the speaker's: the one there is, unless there is none or a
  // stream has started since it began; then a new one, on the stream if there is one.
  TimelineSpeaker& Timeline();
  // A new timeline at once, on the stream if there is one.
  TimelineSpeaker& NewTimeline();

  // While one of the speaker's calls runs, the device does not rest: a delay services the
  // machine's window or page, which looks whether it may.
  class Call {
   public:
    explicit Call(SpeakerOutput& output) : output_(output) { output_.inCall_ = true; }
    ~Call() { output_.inCall_ = false; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    SpeakerOutput& output_;
  };

  // Whether the device may rest now: it plays a stream, no call of the speaker's runs, and
  // nothing has sounded on it for the rest's length (since the stream started, when the
  // timeline has not been on it yet).
  bool RestDue();
  // The device has let its stream go.
  void Rested();
  // When the rest is due, lets the device go by `letGo` and says so; answers whether it did.
  template <class LetGo>
  bool RestIfDue(LetGo letGo) {
    if (!RestDue()) {
      return false;
    }
    letGo();
    Rested();
    return true;
  }

  // The speaker's calls that came too late to keep a tune on its frames (see
  // TimelineSpeaker::LateCalls), and its changes that reached a device after it had played
  // their frame.
  std::int64_t LateCalls() const;
  std::int64_t LateChanges() const;

 private:
  RealTime& time_;
  std::size_t queueCapacity_;
  std::int64_t restAfterNs_;
  std::unique_ptr<SpeakerQueue> queue_;
  std::unique_ptr<SpeakerRenderer> renderer_;
  std::int64_t streamStartNs_ = 0;
  std::unique_ptr<TimelineSpeaker> timeline_;
  bool timelineOnStream_ = false;
  bool inCall_ = false;
  // On the timelines and streams replaced.
  std::int64_t lateCallsBefore_ = 0;
  std::int64_t lateChangesBefore_ = 0;
};

}  // namespace platform::machine
