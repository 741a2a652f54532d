#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>

#include "platform/keyboard.h"
#include "platform/pointer.h"

namespace platform::machine {

// The keys and clicks a machine has taken that the program has not been given yet, in the
// order they came: a click reaches the program only once the keys before it are read, and
// (where the program reads its clicks first, see Deliver) a key only once the clicks before it
// are.
class InputQueue {
 public:
  // Bounds what a program that never looks keeps.
  static constexpr std::size_t kMost = 256;
  static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

  explicit InputQueue(std::size_t most = kMost) : most_(most) {}

  // Each answers whether it was kept. `from` says where a key came from, for a report of its
  // loss (the headless machine's script line).
  bool Key(KeyStroke key, int from = 0);
  bool Pointer(PointerEvent event);
  bool Empty() const { return queue_.empty(); }
  // How many have been kept so far; a look that sees the same count saw nothing new.
  std::uint64_t Count() const { return count_; }

  // Moves into `keys` and `pointer` what may go now. A key that finds the buffer full is
  // dropped, as the BIOS drops it, and told to `dropped` with its `from`; without a pointer
  // queue (a program that does not take the mouse) clicks are dropped. With
  // `keysWaitForClicks` a key also waits until the clicks before it are read.
  void Deliver(KeyBuffer& keys, PointerQueue* pointer, bool keysWaitForClicks,
               const std::function<void(int from)>& dropped = {});

 private:
  struct Input {
    bool isPointer = false;
    KeyStroke key;
    int from = 0;
    PointerEvent pointer;
  };

  std::size_t most_;
  std::deque<Input> queue_;
  std::uint64_t count_ = 0;
};

}  // namespace platform::machine
