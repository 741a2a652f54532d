#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/keyboard.h"
#include "platform/pointer.h"

namespace platform::web {

// The keys and clicks the page's events brought that the program has not been given yet. The
// events come while the program waits; it is given them when it next looks, in the order they
// came: a key only once the clicks before it are read, a click only once the keys before it
// are.
class Arrivals {
 public:
  // Bounds what a program that never looks keeps.
  static constexpr std::size_t kMost = 256;

  void Key(KeyStroke key);
  void Pointer(PointerEvent event);
  bool Empty() const { return held_.empty(); }
  // How many have come so far; a look that sees the same count saw nothing new.
  std::uint64_t Count() const { return count_; }

  // Moves into `keys` and `pointer` what may go now. A key that finds the buffer full is
  // dropped, as the BIOS drops it; without a pointer queue (a program that does not take the
  // mouse) clicks are dropped.
  void Deliver(KeyBuffer& keys, PointerQueue* pointer);

 private:
  struct Arrival {
    bool isPointer = false;
    KeyStroke key;
    PointerEvent pointer;
  };

  std::deque<Arrival> held_;
  std::uint64_t count_ = 0;
};

}  // namespace platform::web
