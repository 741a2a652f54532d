#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::machine {

// The PC's character set for text that arrives as UTF-8: printable ASCII (32..126) stays as
// it is, the characters code page 437 has above 127 become their codes, and everything else
// (control characters, characters CP437 lacks, malformed bytes) is dropped.
std::vector<std::uint8_t> Utf8ToCp437(std::string_view utf8);

// The Unicode character CP437 code `code` stands for in text: 32..126 and 128..255; 0 for the
// control codes below 32 and 127.
char32_t Cp437ToUnicode(std::uint8_t code);

}  // namespace platform::machine
