#include "platform/machine/gamepad.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/scan_codes.h"

namespace platform::machine {

namespace {

struct Binding {
  PadButton button;
  PadKey key;
};

// Every screen can be used with these alone: the menu (the cursor keys, Space or Enter, Esc),
// a game (the cursor keys, Space to drop, P to pause and any key to go on, Esc to give up), the
// instructions and the hall of fame (any key), and a name's entry, which Enter ends.
constexpr std::array kBindings{
    Binding{kPadDpadUp, {KeyStroke::Extended(scan::kUp), true}},
    Binding{kPadDpadDown, {KeyStroke::Extended(scan::kDown), true}},
    Binding{kPadDpadLeft, {KeyStroke::Extended(scan::kLeft), true}},
    Binding{kPadDpadRight, {KeyStroke::Extended(scan::kRight), true}},
    Binding{kPadA, {KeyStroke::Char(' '), false}},
    Binding{kPadB, {KeyStroke::Char(27), false}},
    Binding{kPadX, {KeyStroke::Char(13), false}},
    Binding{kPadY, {KeyStroke::Char(13), false}},
    Binding{kPadStart, {KeyStroke::Char('p'), false}},
    Binding{kPadBack, {KeyStroke::Char(27), false}},
};

}  // namespace

std::optional<PadKey> PadButtonKey(int button) {
  for (const Binding& b : kBindings) {
    if (b.button == button) {
      return b.key;
    }
  }
  return std::nullopt;
}

int GamepadTranslator::Button(int button, bool down, std::int64_t nowNs, KeyBuffer& buffer) {
  const std::optional<PadKey> key = PadButtonKey(button);
  if (!key) {
    return 0;
  }
  if (!down) {
    held_.Release(button);
    return 0;
  }
  held_.Press(button, key->stroke, key->repeats, nowNs, buffer);
  return 1;
}

int GamepadTranslator::Axis(int axis, int value, std::int64_t nowNs, KeyBuffer& buffer) {
  if (axis == kPadLeftX) {
    stickX_ = value;
  } else if (axis == kPadLeftY) {
    stickY_ = value;
  } else {
    return 0;
  }
  const Direction now = StickDirection(stickX_, stickY_, stick_);
  if (now == stick_) {
    return 0;
  }
  if (stick_ != Direction::kNone) {
    held_.Release(kStick);
  }
  stick_ = now;
  if (now == Direction::kNone) {
    return 0;
  }
  held_.Press(kStick, DirectionKey(now), true, nowNs, buffer);
  return 1;
}

GamepadTranslator::Direction GamepadTranslator::StickDirection(int x, int y, Direction held) {
  const int ax = std::abs(x);
  const int ay = std::abs(y);
  const int reach = held == Direction::kNone ? kStickPushed : kStickLetGo;
  if (ax < reach && ay < reach) {
    return Direction::kNone;
  }
  // The axis pushed further decides; the stick points up at negative y.
  if (ax > ay) {
    return x < 0 ? Direction::kLeft : Direction::kRight;
  }
  return y < 0 ? Direction::kUp : Direction::kDown;
}

KeyStroke GamepadTranslator::DirectionKey(Direction d) {
  switch (d) {
    case Direction::kUp:
      return KeyStroke::Extended(scan::kUp);
    case Direction::kDown:
      return KeyStroke::Extended(scan::kDown);
    case Direction::kLeft:
      return KeyStroke::Extended(scan::kLeft);
    case Direction::kRight:
      return KeyStroke::Extended(scan::kRight);
    case Direction::kNone:
      break;
  }
  return {};
}

GamepadTranslator* GamepadSet::Find(int id) {
  const auto it = pads_.find(id);
  return it != pads_.end() ? &it->second : nullptr;
}

int GamepadSet::Repeat(std::int64_t nowNs, KeyBuffer& buffer) {
  int count = 0;
  for (auto& [id, pad] : pads_) {
    count += pad.Repeat(nowNs, buffer);
  }
  return count;
}

void GamepadSet::EndRepeats() {
  for (auto& [id, pad] : pads_) {
    pad.EndRepeat();
  }
}

std::optional<std::int64_t> GamepadSet::NextRepeatNs() const {
  std::optional<std::int64_t> next;
  for (const auto& [id, pad] : pads_) {
    if (const std::optional<std::int64_t> due = pad.NextRepeatNs()) {
      next = next ? std::min(*next, *due) : *due;
    }
  }
  return next;
}

}  // namespace platform::machine
