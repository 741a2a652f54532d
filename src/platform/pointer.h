#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// What the mouse did, in framebuffer pixels: its left button went down at (x, y), or the
// pointer moved to (x, y) with the left button held (which may lie beyond the screen).
struct PointerEvent {
  enum class Kind : std::uint8_t { kPress, kDrag };
  Kind kind = Kind::kPress;
  int x = 0;
  int y = 0;

  [[nodiscard]] static constexpr PointerEvent Press(int x, int y) { return {Kind::kPress, x, y}; }
  [[nodiscard]] static constexpr PointerEvent Drag(int x, int y) { return {Kind::kDrag, x, y}; }
  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// The pointer events not yet read, oldest first. When it is full a drag takes the place of a
// drag just before it (the pointer passed through both, and a program follows the path from
// the last point it saw); any other event is dropped.
class PointerQueue {
 public:
  static constexpr std::size_t kCapacity = 64;

  bool Push(PointerEvent event);  // false when the event was dropped
  [[nodiscard]] bool Empty() const { return count_ == 0; }
  [[nodiscard]] std::size_t Size() const { return count_; }
  PointerEvent Pop();  // only when not empty

 private:
  std::array<PointerEvent, kCapacity> events_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace platform
