#pragma once

#include <optional>

namespace platform::web {

// A browser's game controller in the "standard" layout (the Gamepad API's buttons 0 to 16 and
// axes 0 to 3) as the controllers' translator numbers buttons and axes (platform/shared/
// gamepad.h). Plain C++, so the native build tests it.

// The translator's button for a standard button number; none for the triggers (SDL takes
// them for axes) and numbers past the layout.
std::optional<int> StandardPadButton(int index);
// The translator's axis for a standard axis number: the left stick's two; none for others.
std::optional<int> StandardPadAxis(int index);
// A standard axis's position (-1 to 1, down and right positive) on SDL's scale, -32767 to
// 32767; 0 for a value that is not a number.
int StandardAxisValue(double position);

}  // namespace platform::web
