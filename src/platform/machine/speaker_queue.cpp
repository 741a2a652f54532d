/*
 * Passes events between two threads through counters that run on unmasked and are masked only to
 * pick a slot, so their difference is the number queued and a full ring differs from an empty one.
 */
#include "platform/machine/speaker_queue.h"

#include <bit>

namespace platform::machine {

// The power of two lets mask_ replace a modulo: a capacity of 5 gives 8 slots and mask 7.
SpeakerQueue::SpeakerQueue(std::size_t capacity)
    : slots_(std::bit_ceil(capacity < 1 ? std::size_t{1} : capacity)), mask_(slots_.size() - 1) {}

bool SpeakerQueue::Push(const SpeakerEvent& event) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail - head_.load(std::memory_order_acquire) == slots_.size()) {
    return false;
  }
  slots_[tail & mask_] = event;
  // Released after the slot is written, so a consumer that acquires this tail sees the whole
  // event.
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

bool SpeakerQueue::Pop(SpeakerEvent& event) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) {
    return false;
  }
  event = slots_[head & mask_];
  head_.store(head + 1, std::memory_order_release);
  return true;
}

}  // namespace platform::machine
