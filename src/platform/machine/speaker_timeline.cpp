#include "platform/machine/speaker_timeline.h"

#include <algorithm>
#include <utility>

namespace platform::machine {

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
  afterDelay_ = true;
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
    WatchStart();
    due = DueNs(timeline_);
  } while (time_.NowNs() < due);
}

void TimelineSpeaker::CatchUp() {
  const std::int64_t now = time_.NowNs();
  const bool afterDelay = std::exchange(afterDelay_, false);
  if (anchored_) {
    WatchStart();
    const std::optional<std::int64_t> origin = DeviceOriginNs();
    const bool keptUp =
        origin ? FramesInNs(now - *origin) + kLeadFrames - timeline_ <= kDeviceSlackFrames
               : FrameAt(now) - timeline_ <= kSlackFrames;
    if (keptUp) {
      return;
    }
    if (afterDelay) {
      ++lateCalls_;
    }
  }
  std::int64_t present = 0;
  if (renderer_ != nullptr) {
    // Where the device has got to, less its start lag: the changes are ahead of it, and a
    // pause is heard as long as the program took.
    const std::optional<std::int64_t> origin = StartedOriginNs();
    present = origin ? FramesInNs(now - *origin) : renderer_->Position();
  } else if (anchored_) {
    present = FrameAt(now);
  }
  timeline_ = std::max(timeline_, present + kLeadFrames);
  anchored_ = true;
  anchorNs_ = now;
  anchorFrame_ = timeline_;
  // The lag against the new schedule: the same as before when the timeline moved to the
  // device, more by whatever the device fell behind a timeline that never moves back.
  startLagNs_.reset();
  WatchStart();
}

void TimelineSpeaker::WatchStart() {
  const std::optional<std::int64_t> origin =
      renderer_ != nullptr ? renderer_->OriginNs() : std::nullopt;
  if (!origin || (startLagNs_ && renderer_->Position() > kLeadFrames)) {
    return;
  }
  // A callback that came late shows more lag than the device has; the least counts.
  const std::int64_t lag = std::max<std::int64_t>(*origin - ScheduledOriginNs(), 0);
  startLagNs_ = std::min(lag, startLagNs_.value_or(lag));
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
  // Queued later than the device's slack allows, the change may miss its frame: the program
  // was held up on its way here.
  const std::optional<std::int64_t> origin =
      renderer_ != nullptr ? renderer_->OriginNs() : std::nullopt;
  if (origin &&
      FramesInNs(time_.NowNs() - *origin) + kLeadFrames - event.frame > kDeviceSlackFrames) {
    ++lateCalls_;
  }
}

bool TimelineSpeaker::QuietFor(std::int64_t ns) {
  if (divisor_ != 0) {
    return false;
  }
  if (!anchored_) {
    return true;
  }
  WatchStart();
  // The device plays what was queued its start lag after the schedule.
  return time_.NowNs() - DueNs(timeline_) - startLagNs_.value_or(0) > ns;
}

std::int64_t TimelineSpeaker::ScheduledOriginNs() const {
  return anchorNs_ - NsForFrames(anchorFrame_ - kLeadFrames);
}

std::optional<std::int64_t> TimelineSpeaker::StartedOriginNs() const {
  const std::optional<std::int64_t> origin =
      renderer_ != nullptr ? renderer_->OriginNs() : std::nullopt;
  if (!origin) {
    return std::nullopt;
  }
  return *origin - startLagNs_.value_or(0);
}

std::optional<std::int64_t> TimelineSpeaker::DeviceOriginNs() const {
  const std::optional<std::int64_t> origin = StartedOriginNs();
  if (!origin) {
    return std::nullopt;
  }
  return std::min(*origin, ScheduledOriginNs() + kHoldNs);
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

}  // namespace platform::machine
