#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/keyboard.h"
#include "platform/machine/held_key.h"

namespace platform::machine {

// A game controller's buttons and axes, numbered as SDL's game controllers number them.
enum PadButton : int {
  kPadA,
  kPadB,
  kPadX,
  kPadY,
  kPadBack,
  kPadGuide,
  kPadStart,
  kPadLeftStick,
  kPadRightStick,
  kPadLeftShoulder,
  kPadRightShoulder,
  kPadDpadUp,
  kPadDpadDown,
  kPadDpadLeft,
  kPadDpadRight,
};
enum PadAxis : int { kPadLeftX, kPadLeftY };

// A held direction repeats as a held key does (HeldKey).
inline constexpr std::int64_t kPadRepeatDelayNs = kRepeatDelayNs;
inline constexpr std::int64_t kPadRepeatIntervalNs = kRepeatIntervalNs;
// The left stick counts as pushed once it is this far from the middle on one axis (of 32767),
// and as let go once back within the smaller figure, so that a stick held near the edge does not
// flicker between the two.
inline constexpr int kStickPushed = 16000;
inline constexpr int kStickLetGo = 10000;

// The key a controller's button gives (a PadButton), and whether it repeats while
// held; none for a button the programs have no use for.
struct PadKey {
  KeyStroke stroke;
  bool repeats = false;
};
std::optional<PadKey> PadButtonKey(int button);

// Turns one game controller's buttons and left stick into BIOS keys: the D-pad and the stick are
// the cursor keys, the buttons the keys the programs take (see PadButtonKey). Only the direction
// pressed last repeats, and only while it stays held, as a keyboard's last key does. Times are
// of a steady clock, in nanoseconds.
class GamepadTranslator {
 public:
  // A button went down or up. Each answers the number of keys pushed into `buffer`.
  int Button(int button, bool down, std::int64_t nowNs, KeyBuffer& buffer);
  // An axis moved (-32768 to 32767, down and right positive); axes other than the left
  // stick's give nothing.
  int Axis(int axis, int value, std::int64_t nowNs, KeyBuffer& buffer);
  // The held direction's repeat if it is due: one key at most, so a late look gives no burst.
  int Repeat(std::int64_t nowNs, KeyBuffer& buffer) { return held_.Repeat(nowNs, buffer); }
  // When the held direction repeats next, if one is held.
  std::optional<std::int64_t> NextRepeatNs() const { return held_.NextRepeatNs(); }
  // The machine stood still (a page out of sight): the held direction repeats no more. What is
  // held types again only once let go and pressed again.
  void EndRepeat() { held_.Reset(); }

 private:
  // Where a held key comes from: a button's number, or the stick.
  static constexpr int kStick = -1;
  enum class Direction { kNone, kUp, kDown, kLeft, kRight };

  static Direction StickDirection(int x, int y, Direction held);
  static KeyStroke DirectionKey(Direction d);
  int stickX_ = 0;
  int stickY_ = 0;
  Direction stick_ = Direction::kNone;
  HeldKey held_;
};

// The controllers a machine has open, by its number for each, with their held directions'
// repeats.
class GamepadSet {
 public:
  // The controller's translator, made when the number is first named.
  GamepadTranslator& operator[](int id) { return pads_[id]; }
  GamepadTranslator* Find(int id);
  void Remove(int id) { pads_.erase(id); }
  bool Empty() const { return pads_.empty(); }
  // The repeats that are due, one key at most for each controller; answers how many came.
  int Repeat(std::int64_t nowNs, KeyBuffer& buffer);
  // When the next repeat is due, if a direction is held.
  std::optional<std::int64_t> NextRepeatNs() const;
  // Every controller's GamepadTranslator::EndRepeat.
  void EndRepeats();

 private:
  std::map<int, GamepadTranslator> pads_;
};

}  // namespace platform::machine
