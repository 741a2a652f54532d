#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace platform::machine {

// A held key repeats as a desktop's keyboard does by default: after half a second, then thirty
// times a second.
inline constexpr std::int64_t kRepeatDelayNs = 500'000'000;
inline constexpr std::int64_t kRepeatIntervalNs = 1'000'000'000 / 30;

// The repeat of the key pressed last, for keys that come from buttons (a controller's, a touch
// screen's) rather than from a keyboard with a typematic of its own. Only the last key repeats,
// and only while it stays held, as a keyboard's last key does; another key's press ends it. A
// source is the caller's number for the button. Times are of a steady clock, in nanoseconds.
class HeldKey {
 public:
  // The key goes into `buffer`; with `repeats` it repeats while `source` stays held.
  void Press(int source, KeyStroke stroke, bool repeats, std::int64_t nowNs, KeyBuffer& buffer);
  void Release(int source);
  // Nothing is held any more.
  void Reset() { source_.reset(); }
  // The repeat if it is due: one key at most, so a late look gives no burst.
  int Repeat(std::int64_t nowNs, KeyBuffer& buffer);
  // When the held key repeats next, if one is held.
  std::optional<std::int64_t> NextRepeatNs() const;

 private:
  std::optional<int> source_;
  KeyStroke stroke_;
  std::int64_t nextNs_ = 0;
};

}  // namespace platform::machine
