#pragma once

#include <string>

namespace halloffame::fixtures {

// Fifteen name bytes of a record the program did not write: controls, a zero and codes
// outside the font among letters.
inline const std::string kForeignName(
    "A\x01\xC8\xFF"
    "B\0\x80\x7F"
    "\x1F Z\xFE"
    "xyz",
    15);

}  // namespace halloffame::fixtures
