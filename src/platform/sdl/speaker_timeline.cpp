/*
 * Converts speaker calls into pitch changes stamped with output frames. Each tone, silence or
 * delay first runs CatchUp, which may re-anchor the timeline; Change then queues an event at that
 * frame, while Delay advances the frame and sleeps. FrameAt and NsAt convert between clock and
 * frames relative to the shared anchor.
 */
#include "platform/sdl/speaker_timeline.h"

#include <algorithm>

namespace platform::sdl {

namespace {

// A frame lasts 1e9 / 48000 = 62500 / 3 ns.
constexpr std::int64_t kNsPerThreeFrames = 62500;
constexpr std::int64_t kRetryNs = 1'000'000;

}  // namespace

TimelineSpeaker::TimelineSpeaker(RealTime& time, SpeakerQueue* queue,
                                 const SpeakerRenderer* renderer)
    : time_(time), queue_(queue), renderer_(renderer) {}

void TimelineSpeaker::StartTone(std::uint16_t hz) {
  Change(PitDivisor(hz));
}

void TimelineSpeaker::NoSound() {
  Change(0);
}

void TimelineSpeaker::Delay(std::uint16_t ms) {
  CatchUp();
  timeline_ += ms * kFramesPerMs;
  time_.WaitUntilNs(NsAt(timeline_));
}

void TimelineSpeaker::CatchUp() {
  const std::int64_t now = time_.NowNs();
  if (anchored_ && FrameAt(now) - timeline_ <= kSlackFrames) {
    return;
  }
  std::int64_t present = 0;
  if (renderer_ != nullptr) {
    present = renderer_->Position();
  } else if (anchored_) {
    present = FrameAt(now);
  }
  // With the renderer at 10000 and the timeline at 9000, this gives 11536, which the anchor below
  // ties to now.
  timeline_ = std::max(timeline_, present + kLeadFrames);
  anchored_ = true;
  anchorNs_ = now;
  anchorFrame_ = timeline_;
}

void TimelineSpeaker::Change(std::uint32_t divisor) {
  CatchUp();
  // The same pitch again changes nothing in the renderer either.
  if (divisor == divisor_) {
    return;
  }
  // Recorded even without a queue, because QuietFor relies on it.
  divisor_ = divisor;
  if (queue_ == nullptr) {
    return;
  }
  // The frame is fixed before any retry, so waiting for room doesn't shift the change.
  const SpeakerEvent event{timeline_, divisor};
  for (int tries = 0; !queue_->Push(event); ++tries) {
    if (tries == kPushRetries) {
      return;
    }
    time_.WaitUntilNs(time_.NowNs() + kRetryNs);
  }
}

bool TimelineSpeaker::QuietFor(std::int64_t ns) {
  return divisor_ == 0 && (!anchored_ || time_.NowNs() - NsAt(timeline_) > ns);
}

std::int64_t TimelineSpeaker::FrameAt(std::int64_t ns) const {
  return anchorFrame_ + (ns - anchorNs_) * 3 / kNsPerThreeFrames;
}

std::int64_t TimelineSpeaker::NsAt(std::int64_t frame) const {
  // Rounded up, so real time has reached the frame when the wait ends.
  const std::int64_t frames = frame - anchorFrame_;
  // One frame after the anchor gives 62502 / 3 = 20834 ns; at 20833, FrameAt would still return
  // the anchor's frame.
  return anchorNs_ + (frames * kNsPerThreeFrames + 2) / 3;
}

}  // namespace platform::sdl
