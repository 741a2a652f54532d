#pragma once

#include <cstdint>

namespace apps {

// The game's icon in the programs' windows, drawn by mkicons as the build goes (the source is
// made in the build tree): kWindowIconSize pixels square, row by row, each pixel as red, green,
// blue and alpha bytes.
extern const int kWindowIconSize;
extern const std::uint8_t kWindowIconPixels[];

}  // namespace apps
