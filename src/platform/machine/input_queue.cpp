/*
 * Keeps keys and clicks in one line and hands them on from its front, stopping at the first that
 * must wait. What stays behind moves only at a later Deliver, so the caller repeats it as the
 * program reads.
 */
#include "platform/machine/input_queue.h"

namespace platform::machine {

bool InputQueue::Key(KeyStroke key, int from) {
  if (queue_.size() >= most_) {
    return false;
  }
  queue_.push_back(Input{.isPointer = false, .key = key, .from = from, .pointer = {}});
  ++count_;
  return true;
}

bool InputQueue::Pointer(PointerEvent event) {
  if (queue_.size() >= most_) {
    return false;
  }
  queue_.push_back(Input{.isPointer = true, .key = {}, .from = 0, .pointer = event});
  ++count_;
  return true;
}

void InputQueue::Deliver(KeyBuffer& keys, PointerQueue* pointer, bool keysWaitForClicks,
                         const std::function<void(int from)>& dropped) {
  while (!queue_.empty()) {
    const Input& next = queue_.front();
    if (next.isPointer) {
      if (pointer != nullptr) {
        if (!keys.Empty()) {
          return;  // the keys before it are read first
        }
        pointer->Push(next.pointer);
      }
    } else if (keysWaitForClicks && pointer != nullptr && !pointer->Empty()) {
      return;  // likewise the clicks before it
    } else if (!keys.Push(next.key) && dropped) {
      dropped(next.from);
    }
    // Passed on or dropped, the input leaves the queue, so a key the full buffer refused is not
    // tried again.
    queue_.pop_front();
  }
}

}  // namespace platform::machine
