#include "platform/font8x8.h"

namespace platform {

// Placeholder until the glyph art lands: every code blank.
const Glyph8x8& Font8x8(std::uint8_t) {
  static const Glyph8x8 blank{};
  return blank;
}

}  // namespace platform
