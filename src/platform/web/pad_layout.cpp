#include "platform/web/pad_layout.h"

#include <array>
#include <cmath>

#include "platform/shared/gamepad.h"

namespace platform::web {

namespace {

constexpr int kNone = -1;
// By standard number: A (bottom), B (right), X (left), Y (top), the shoulders, the triggers,
// Back (select), Start, the sticks' presses, the D-pad's up, down, left and right, the guide.
constexpr std::array kStandardButtons{
    int{shared::kPadA},
    int{shared::kPadB},
    int{shared::kPadX},
    int{shared::kPadY},
    int{shared::kPadLeftShoulder},
    int{shared::kPadRightShoulder},
    kNone,
    kNone,
    int{shared::kPadBack},
    int{shared::kPadStart},
    int{shared::kPadLeftStick},
    int{shared::kPadRightStick},
    int{shared::kPadDpadUp},
    int{shared::kPadDpadDown},
    int{shared::kPadDpadLeft},
    int{shared::kPadDpadRight},
    int{shared::kPadGuide},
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
    return shared::kPadLeftX;
  }
  if (index == 1) {
    return shared::kPadLeftY;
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
