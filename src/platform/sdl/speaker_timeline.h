#pragma once

#include <cstdint>

#include "platform/sdl/speaker_queue.h"
#include "platform/sdl/speaker_renderer.h"
#include "platform/speaker.h"

namespace platform::sdl {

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
// exactly its length and then waits until real time has caught up. Notes are therefore exactly
// as long as asked, however late the thread wakes.
//
// The timeline follows real time while the program plays. After a pause (the timeline more
// than kSlackFrames behind real time) the next call moves it to the present plus kLeadFrames,
// so its changes reach the audio callback before it renders their frames; it never moves back.
// With a renderer, the present is the frames it has rendered.
//
// Without a queue (no sound device) the timing is the same and nothing sounds.
class TimelineSpeaker : public Speaker {
 public:
  static constexpr std::int64_t kSlackFrames = 10 * kFramesPerMs;
  // Three device buffers of 512 frames.
  static constexpr std::int64_t kLeadFrames = 1536;
  // A full queue is tried again every millisecond, for at most this long; a stalled device
  // must not hang the program.
  static constexpr int kPushRetries = 1000;

  TimelineSpeaker(RealTime& time, SpeakerQueue* queue, const SpeakerRenderer* renderer);

  void NoSound() override;
  void Delay(std::uint16_t ms) override;

  std::int64_t TimelineFrame() const { return timeline_; }
  // True when the speaker is off and real time has passed the end of its last change or delay
  // by more than `ns`: nothing it queued can still be sounding.
  bool QuietFor(std::int64_t ns);

 protected:
  void StartTone(std::uint16_t hz) override;

 private:
  // Re-anchors the timeline when the speaker has been idle.
  void CatchUp();
  void Change(std::uint32_t divisor);
  std::int64_t FrameAt(std::int64_t ns) const;
  std::int64_t NsAt(std::int64_t frame) const;

  RealTime& time_;
  SpeakerQueue* queue_;
  const SpeakerRenderer* renderer_;

  bool anchored_ = false;
  std::int64_t timeline_ = 0;
  // Real time at the anchor, and the timeline's frame then.
  std::int64_t anchorNs_ = 0;
  std::int64_t anchorFrame_ = 0;
  std::uint32_t divisor_ = 0;  // the last change queued
};

}  // namespace platform::sdl
