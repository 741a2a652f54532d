#include "platform/web/pad_layout.h"

#include <array>
#include <cmath>

#include "platform/machine/gamepad.h"

namespace platform::web {

namespace {

constexpr int kNone = -1;
// By standard number: A (bottom), B (right), X (left), Y (top), the shoulders, the triggers,
// Back (select), Start, the sticks' presses, the D-pad's up, down, left and right, the guide.
constexpr std::array kStandardButtons{
    int{machine::kPadA},
    int{machine::kPadB},
    int{machine::kPadX},
    int{machine::kPadY},
    int{machine::kPadLeftShoulder},
    int{machine::kPadRightShoulder},
    kNone,
    kNone,
    int{machine::kPadBack},
    int{machine::kPadStart},
    int{machine::kPadLeftStick},
    int{machine::kPadRightStick},
    int{machine::kPadDpadUp},
    int{machine::kPadDpadDown},
    int{machine::kPadDpadLeft},
    int{machine::kPadDpadRight},
    int{machine::kPadGuide},
};

}  // namespace

std::optional<int> StandardPadButton(int index) {
  if (index < 0 || index >= static_cast<int>(kStandardButtons.size()) ||
      kStandardButtons[static_cast<std::size_t>(index)] == kNone) {
    return std::nullopt;
  }
  return kStandardButtons[static_cast<std::size_t>(index)];
}

std::optional<int> StandardPadAxis(int index) {
  if (index == 0) {
    return machine::kPadLeftX;
  }
  if (index == 1) {
    return machine::kPadLeftY;
  }
  return std::nullopt;
}

int StandardAxisValue(double position) {
  if (std::isnan(position)) {
    return 0;
  }
  const double clamped = std::fmax(-1.0, std::fmin(1.0, position));
  return static_cast<int>(std::lround(clamped * 32767));
}

}  // namespace platform::web
