#pragma once

#include <string>

namespace picedit::fixtures {

// A picture file of 19 x 19 black pixels: the header words 18 and 18, then zeros.
inline std::string BlackStone() {
  std::string bytes(235, '\0');
  bytes[0] = bytes[2] = 18;
  return bytes;
}

}  // namespace picedit::fixtures
