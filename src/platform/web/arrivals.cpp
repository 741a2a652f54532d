/*
 * Holds keys and clicks in one queue and hands them on from its front, stopping where the other
 * kind is still unread.
 */
#include "platform/web/arrivals.h"

namespace platform::web {

void Arrivals::Key(KeyStroke key) {
  // When full, the newest is dropped and not counted.
  if (held_.size() < kMost) {
    held_.push_back(Arrival{.isPointer = false, .key = key, .pointer = {}});
    ++count_;
  }
}

void Arrivals::Pointer(PointerEvent event) {
  if (held_.size() < kMost) {
    held_.push_back(Arrival{.isPointer = true, .key = {}, .pointer = event});
    ++count_;
  }
}

void Arrivals::Deliver(KeyBuffer& keys, PointerQueue* pointer) {
  while (!held_.empty()) {
    const Arrival& next = held_.front();
    if (next.isPointer) {
      if (pointer != nullptr) {
        // With key, click, key held and `keys` empty, one call moves just the first key.
        if (!keys.Empty()) {
          return;
        }
        pointer->Push(next.pointer);
      }
    } else {
      if (pointer != nullptr && !pointer->Empty()) {
        return;
      }
      keys.Push(next.key);
    }
    held_.pop_front();
  }
}

}  // namespace platform::web
