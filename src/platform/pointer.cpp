/*
 * Keeps unread pointer events in a ring, with `head_` at the oldest.
 */
#include "platform/pointer.h"

namespace platform {

bool PointerQueue::Push(PointerEvent event) {
  if (count_ == kCapacity) {
    // With `head_` at 0 the newest of 64 events is at index 63; replacing it leaves `count_`
    // unchanged.
    PointerEvent& last = events_[(head_ + count_ - 1) % kCapacity];
    if (event.kind != PointerEvent::Kind::kDrag || last.kind != PointerEvent::Kind::kDrag) {
      return false;
    }
    last = event;
    return true;
  }
  events_[(head_ + count_) % kCapacity] = event;
  ++count_;
  return true;
}

PointerEvent PointerQueue::Pop() {
  PointerEvent event = events_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return event;
}

}  // namespace platform
