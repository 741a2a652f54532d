#include "platform/machine/cp437.h"

#include <array>
#include <cstddef>

namespace platform::machine {

namespace {

// Codes 0x80..0xFF.
constexpr std::array<char32_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes the character starting at `utf8[pos]` and moves `pos` past it. Answers U+FFFF
// (never a CP437 character) for malformed input, having moved past the bad lead byte and the
// continuation bytes that belonged to it.
char32_t NextCharacter(std::string_view utf8, std::size_t& pos) {
  constexpr char32_t kBad = 0xFFFF;
  auto lead = static_cast<unsigned char>(utf8[pos++]);
  if (lead < 0x80) {
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;  // the smallest value this length may encode (no overlong forms)
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1;
    value = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2;
    value = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return kBad;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (pos >= utf8.size() || !IsContinuation(static_cast<unsigned char>(utf8[pos]))) {
      return kBad;  // truncated: the byte that broke it starts the next character
    }
    value = (value << 6) | (static_cast<unsigned char>(utf8[pos++]) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return kBad;
  }
  return value;
}

}  // namespace

std::vector<std::uint8_t> Utf8ToCp437(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = NextCharacter(utf8, pos);
    if (c >= 32 && c <= 126) {
      codes.push_back(static_cast<std::uint8_t>(c));
      continue;
    }
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
      if (kUpperHalf[i] == c) {
        codes.push_back(static_cast<std::uint8_t>(0x80 + i));
        break;
      }
    }
  }
  return codes;
}

char32_t Cp437ToUnicode(std::uint8_t code) {
  if (code >= 0x80) {
    return kUpperHalf[code - 0x80];
  }
  return code >= 32 && code <= 126 ? code : 0;
}

}  // namespace platform::machine
