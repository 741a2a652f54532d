#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The built-in 8 x 8 text font: eight rows from the top, the leftmost pixel of a row in the
// most significant bit. Codes without a glyph of their own are blank.
using Glyph8x8 = std::array<std::uint8_t, 8>;
[[nodiscard]] const Glyph8x8& Font8x8(std::uint8_t code);

}  // namespace platform
