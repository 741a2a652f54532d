/*
 * Types a pressed key at once and notes when it is next due, but leaves it to the caller to keep
 * calling Repeat.
 */
#include "platform/machine/held_key.h"

namespace platform::machine {

void HeldKey::Press(int source, KeyStroke stroke, bool repeats, std::int64_t nowNs,
                    KeyBuffer& buffer) {
  buffer.Push(stroke);
  if (repeats) {
    source_ = source;
    stroke_ = stroke;
    nextNs_ = nowNs + kRepeatDelayNs;
  } else {
    source_.reset();
  }
}

void HeldKey::Release(int source) {
  if (source_ == source) {
    source_.reset();
  }
}

int HeldKey::Repeat(std::int64_t nowNs, KeyBuffer& buffer) {
  if (!source_ || nowNs < nextNs_) {
    return 0;
  }
  buffer.Push(stroke_);
  nextNs_ += kRepeatIntervalNs;
  // A look 100 ms late finds the 33 ms step still past, so the next repeat counts from now.
  if (nextNs_ <= nowNs) {
    nextNs_ = nowNs + kRepeatIntervalNs;
  }
  return 1;
}

std::optional<std::int64_t> HeldKey::NextRepeatNs() const {
  if (!source_) {
    return std::nullopt;
  }
  return nextNs_;
}

}  // namespace platform::machine
