#include "platform/shared/speaker_timeline.h"

#include <algorithm>

namespace platform::shared {

namespace {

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
  if (renderer_ == nullptr) {
    time_.WaitUntilNs(NsAt(timeline_));
    return;
  }
  // Every callback moves the device's estimate, so the wait looks again at least once a
  // buffer. The held origin bounds it.
  const std::int64_t recheckNs = NsForFrames(kRecheckFrames);
  std::int64_t due = DueNs(timeline_);
  do {
    time_.WaitUntilNs(std::min(due, time_.NowNs() + recheckNs));
    due = DueNs(timeline_);
  } while (time_.NowNs() < due);
}

void TimelineSpeaker::CatchUp() {
  const std::int64_t now = time_.NowNs();
  if (anchored_) {
    const std::optional<std::int64_t> origin = DeviceOriginNs();
    const bool keptUp =
        origin ? FramesInNs(now - *origin) + kLeadFrames - timeline_ <= kDeviceSlackFrames
               : FrameAt(now) - timeline_ <= kSlackFrames;
    if (keptUp) {
      return;
    }
  }
  std::int64_t present = 0;
  if (renderer_ != nullptr) {
    // Where the device itself has got to: the changes must be ahead of it.
    const std::optional<std::int64_t> origin = renderer_->OriginNs();
    present = origin ? FramesInNs(now - *origin) : renderer_->Position();
  } else if (anchored_) {
    present = FrameAt(now);
  }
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
  divisor_ = divisor;
  if (queue_ == nullptr) {
    return;
  }
  const SpeakerEvent event{timeline_, divisor};
  for (int tries = 0; !queue_->Push(event); ++tries) {
    if (tries == kPushRetries) {
      return;
    }
    time_.WaitUntilNs(time_.NowNs() + kRetryNs);
  }
}

bool TimelineSpeaker::QuietFor(std::int64_t ns) {
  return divisor_ == 0 && (!anchored_ || time_.NowNs() - DueNs(timeline_) > ns);
}

std::optional<std::int64_t> TimelineSpeaker::DeviceOriginNs() const {
  const std::optional<std::int64_t> origin =
      renderer_ != nullptr ? renderer_->OriginNs() : std::nullopt;
  if (!origin) {
    return std::nullopt;
  }
  // Where the real-time schedule puts the device's frame 0, the lead behind the timeline.
  const std::int64_t scheduled = anchorNs_ - NsForFrames(anchorFrame_ - kLeadFrames);
  return std::min(*origin, scheduled + kHoldNs);
}

std::int64_t TimelineSpeaker::DueNs(std::int64_t frame) const {
  const std::optional<std::int64_t> origin = DeviceOriginNs();
  return origin ? *origin + NsForFrames(frame - kLeadFrames) : NsAt(frame);
}

std::int64_t TimelineSpeaker::FrameAt(std::int64_t ns) const {
  return anchorFrame_ + FramesInNs(ns - anchorNs_);
}

std::int64_t TimelineSpeaker::NsAt(std::int64_t frame) const {
  // Rounded up, so real time has reached the frame when the wait ends.
  return anchorNs_ + NsForFrames(frame - anchorFrame_);
}

}  // namespace platform::shared
