#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine/speaker_queue.h"
#include "platform/machine/speaker_renderer.h"
#include "platform/speaker.h"

namespace platform::machine {

// The clock the speaker's timeline follows.
class RealTime {
 public:
  virtual ~RealTime() = default;
  // A steady clock.
  virtual std::int64_t NowNs() = 0;
  // Blocks until NowNs() reaches `when` (or a little later).
  virtual void WaitUntilNs(std::int64_t when) = 0;
};

// The program's side of the speaker. It keeps a timeline in frames of the output stream:
// Sound and NoSound queue a change at the timeline's frame, and Delay moves the timeline on by
// exactly its length and then waits until the present has caught up. Notes are therefore
// exactly as long as asked, however late the thread wakes.
//
// With a sound device the present is the device's: the frame its last callback began at, plus
// the real time since then at the nominal rate. A device's clock runs its own pace, faster or
// slower than real time, and the timeline keeps kLeadFrames ahead of it, so every change
// reaches the callback before it renders that frame. A device that stops calling back leaves
// the estimate running on in real time, and one that falls behind the timeline's real-time
// schedule holds the program back by at most kHoldNs: neither stalls the program. Until the
// first callback, and without a device, real time stands in for the device's clock.
//
// A device just opened may call back first well after the timeline began. That lag is the
// device's, not the program's: the least lag its first kLeadFrames frames show is taken off its
// clock, so a tune's delays keep their lengths in real time from the first note, and only a
// device that falls behind after that holds the program.
//
// The timeline goes on from where it is while the program keeps up: within kSlackFrames of
// real time, or with a device for as long as its changes still reach the callback in time.
// After a pause the next call moves it to the present plus kLeadFrames; it never moves back.
//
// Without a queue (no sound device) the timing is the same and nothing sounds.
class TimelineSpeaker : public Speaker {
 public:
  static constexpr std::int64_t kSlackFrames = 10 * kFramesPerMs;
  // Three device buffers of 512 frames.
  static constexpr std::int64_t kLeadFrames = 1536;
  // With a device the timeline may fall this far behind the present plus the lead: its next
  // change is still ahead of the buffer the callback may have rendered, with a margin.
  static constexpr std::int64_t kDeviceSlackFrames = kLeadFrames - 512 - 64;
  // A wait on the device looks again after at most a buffer's time, as each callback moves the
  // estimate on.
  static constexpr std::int64_t kRecheckFrames = 512;
  // The longest a device behind the timeline's real-time schedule holds the program back.
  static constexpr std::int64_t kHoldNs = 250'000'000;
  // A full queue is tried again every millisecond, for at most this long; a stalled device
  // must not hang the program.
  static constexpr int kPushRetries = 1000;

  TimelineSpeaker(RealTime& time, SpeakerQueue* queue, const SpeakerRenderer* renderer);

  void NoSound() override;
  void Delay(std::uint16_t ms) override;

  std::int64_t TimelineFrame() const { return timeline_; }
  // True when the speaker is off and the present has passed the end of its last change or
  // delay by more than `ns` of real time: nothing it queued can still be sounding.
  bool QuietFor(std::int64_t ns);
  // Calls that came too late to keep the tune on its frames: so long after a delay's end that
  // the timeline moved on, or queueing a change so late that the device may have played its
  // frame. The program paused there, or a busy machine held it up.
  std::int64_t LateCalls() const { return lateCalls_; }

 protected:
  void StartTone(std::uint16_t hz) override;

 private:
  // Re-anchors the timeline when the speaker has been idle.
  void CatchUp();
  void Change(std::uint32_t divisor);
  // Takes the device's start lag from its latest callback while its first frames play.
  void WatchStart();
  // Where the real-time schedule puts the device's frame 0, the lead behind the timeline.
  std::int64_t ScheduledOriginNs() const;
  // The device's clock as the origin of its frames (see SpeakerRenderer::OriginNs) less its
  // start lag; none before its first callback.
  std::optional<std::int64_t> StartedOriginNs() const;
  // The same, held to kHoldNs behind the timeline's real-time schedule.
  std::optional<std::int64_t> DeviceOriginNs() const;
  // When a delay that ends at timeline frame `frame` is over.
  std::int64_t DueNs(std::int64_t frame) const;
  std::int64_t FrameAt(std::int64_t ns) const;
  std::int64_t NsAt(std::int64_t frame) const;

  RealTime& time_;
  SpeakerQueue* queue_;
  const SpeakerRenderer* renderer_;

  bool anchored_ = false;
  std::int64_t timeline_ = 0;
  // Real time at the anchor, and the timeline's frame then: its real-time schedule.
  std::int64_t anchorNs_ = 0;
  std::int64_t anchorFrame_ = 0;
  // How far behind that schedule the device started; none until a callback since the anchor.
  std::optional<std::int64_t> startLagNs_;
  std::uint32_t divisor_ = 0;  // the last change queued
  bool afterDelay_ = false;    // the last call was a delay
  std::int64_t lateCalls_ = 0;
};

}  // namespace platform::machine
