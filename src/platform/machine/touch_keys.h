#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/machine/held_key.h"

namespace platform::machine {

// The keys of the buttons a touch screen shows beside the picture. A button is named by the
// key it presses, as KeyNamed names keys ("up", "space", "esc", "p", "+"), and gives the same
// BIOS key as that key on a keyboard. A held direction (a cursor key) repeats as a held key
// does; the other buttons give their key once for each press.
class TouchKeys {
 public:
  // Button `name` went down or up; answers the number of keys pushed into `buffer`. A name that
  // is no key's gives nothing.
  int Button(std::string_view name, bool down, std::int64_t nowNs, KeyBuffer& buffer);
  // The held direction's repeat if it is due, one key at most.
  int Repeat(std::int64_t nowNs, KeyBuffer& buffer) { return held_.Repeat(nowNs, buffer); }
  std::optional<std::int64_t> NextRepeatNs() const { return held_.NextRepeatNs(); }
  // The page lost the screen's touches: nothing is held any more.
  void Reset() { held_.Reset(); }

 private:
  HeldKey held_;
};

}  // namespace platform::machine
