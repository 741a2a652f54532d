/*
 * Keeps the timeline matched to the stream as streams come and go. StartStream leaves the current
 * timeline alone; the next Timeline call finds it is not on the stream and replaces it. Rested
 * goes the other way, dropping the stream and starting a timeline without one. Late counts of what
 * these two steps replace go into running totals.
 */
#include "platform/machine/speaker_output.h"

namespace platform::machine {

SpeakerOutput::SpeakerOutput(RealTime& time, std::size_t queueCapacity, std::int64_t restAfterNs)
    : time_(time), queueCapacity_(queueCapacity), restAfterNs_(restAfterNs) {}

SpeakerRenderer& SpeakerOutput::StartStream() {
  queue_ = std::make_unique<SpeakerQueue>(queueCapacity_);
  renderer_ = std::make_unique<SpeakerRenderer>(*queue_);
  streamStartNs_ = time_.NowNs();
  return *renderer_;
}

void SpeakerOutput::DropStream() {
  // The renderer goes first, as it holds a reference to the queue.
  renderer_.reset();
  queue_.reset();
}

TimelineSpeaker& SpeakerOutput::Timeline() {
  if (timeline_ == nullptr || (renderer_ != nullptr && !timelineOnStream_)) {
    return NewTimeline();
  }
  return *timeline_;
}

TimelineSpeaker& SpeakerOutput::NewTimeline() {
  if (timeline_ != nullptr) {
    // Taken now, since the assignment below destroys the old timeline and its count.
    lateCallsBefore_ += timeline_->LateCalls();
  }
  timelineOnStream_ = renderer_ != nullptr;
  timeline_ = std::make_unique<TimelineSpeaker>(time_, queue_.get(), renderer_.get());
  return *timeline_;
}

bool SpeakerOutput::RestDue() {
  if (renderer_ == nullptr || inCall_) {
    return false;
  }
  // Until a call puts the timeline on the stream, nothing is queued there.
  return timelineOnStream_ ? timeline_->QuietFor(restAfterNs_)
                           : time_.NowNs() - streamStartNs_ >= restAfterNs_;
}

void SpeakerOutput::Rested() {
  // Read before DropStream destroys the renderer that counts them.
  if (renderer_ != nullptr) {
    lateChangesBefore_ += renderer_->LateEvents();
  }
  DropStream();
  // Silence keeps its timing on a timeline of its own.
  NewTimeline();
}

std::int64_t SpeakerOutput::LateCalls() const {
  return lateCallsBefore_ + (timeline_ != nullptr ? timeline_->LateCalls() : 0);
}

std::int64_t SpeakerOutput::LateChanges() const {
  return lateChangesBefore_ + (renderer_ != nullptr ? renderer_->LateEvents() : 0);
}

}  // namespace platform::machine
