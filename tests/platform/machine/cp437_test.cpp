/*
 * Checks the conversion between UTF-8 text and code page 437 bytes in both directions. Utf8ToCp437
 * is run on the whole upper half, on ASCII, on characters the code page lacks and on malformed
 * bytes; what it cannot convert is dropped without disturbing the text after it. Cp437ToUnicode is
 * then checked by sending its results back through Utf8ToCp437.
 */
#include "platform/machine/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::machine::Cp437ToUnicode;
using platform::machine::Utf8ToCp437;
using Codes = std::vector<std::uint8_t>;

// Encodes in one to three bytes, so c must be below 0x10000, which the code page's characters are.
// For é, 0xE9, the two-byte branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The upper half as it is printed, sixteen codes a row.
constexpr std::string_view kRows[8] = {
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

TEST(Utf8ToCp437, GivesEveryCodeOfTheUpperHalf) {
  for (int row = 0; row < 8; ++row) {
    Codes expected;
    for (int i = 0; i < 16; ++i) {
      expected.push_back(static_cast<std::uint8_t>(0x80 + row * 16 + i));
    }
    EXPECT_EQ(Utf8ToCp437(kRows[row]), expected) << "row " << std::hex << 0x80 + row * 16;
  }
}

TEST(Utf8ToCp437, SpotChecks) {
  struct Case {
    std::string_view utf8;
    int code;
  };
  const Case kCases[] = {
      {"é", 130}, {"Ç", 128}, {"ñ", 164}, {"ü", 129}, {"£", 156}, {"░", 176},
      {"ß", 225}, {"Ä", 142}, {"½", 171}, {"╬", 206}, {"█", 219}, {"°", 248},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8ToCp437(c.utf8), Codes{static_cast<std::uint8_t>(c.code)}) << c.utf8;
  }
}

TEST(Utf8ToCp437, KeepsPrintableAsciiAndDropsControls) {
  std::string printable;
  Codes expected;
  for (int c = 32; c <= 126; ++c) {
    printable += static_cast<char>(c);
    expected.push_back(static_cast<std::uint8_t>(c));
  }
  EXPECT_EQ(Utf8ToCp437(printable), expected);
  // The length is given because a plain C string would end at the first zero. Its 9 bytes include
  // the literal's own closing zero, which is dropped too. The b stands in a separate literal so
  // that it is not read as part of the hex escape.
  EXPECT_EQ(Utf8ToCp437(std::string_view("a\0\t\r\n\x1b\x7f"
                                         "b",
                                         9)),
            (Codes{'a', 'b'}));
}

TEST(Utf8ToCp437, DropsWhatCodePage437Lacks) {
  // Euro, smiley (CP437 draws one for code 1, which is no character), CJK, emoji, C1 control.
  EXPECT_EQ(Utf8ToCp437("a€b☺c中d😀e\u0085f"), (Codes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST(Utf8ToCp437, DropsMalformedBytesAndKeepsWhatFollows) {
  struct Case {
    std::string_view utf8;
    Codes codes;
  };
  // A broken sequence must not swallow the byte that cut it short: after a lone C3, the pair C3 A9
  // still gives 130.
  const Case kCases[] = {
      {"\x80"
       "a",
       {'a'}},  // stray continuation byte
      {"\xC3"
       "a",
       {'a'}},                  // truncated by an ASCII byte
      {"\xC3\xC3\xA9", {130}},  // truncated by the next lead byte
      {"a\xE2\x96", {'a'}},     // truncated by the end
      {"\xC0\xAF"
       "a",
       {'a'}},  // overlong '/'
      {"\xE0\x80\xA9"
       "a",
       {'a'}},  // overlong é
      {"\xED\xA0\x80"
       "a",
       {'a'}},  // surrogate
      {"\xF4\x90\x80\x80"
       "a",
       {'a'}},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80"
       "a",
       {'a'}},  // five-byte form
      {"\xFF\xFE"
       "a",
       {'a'}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.codes) << testing::PrintToString(std::string(c.utf8));
  }
}

TEST(Cp437ToUnicode, IsTheInverseForEveryCharacterCode) {
  for (int code = 0; code < 256; ++code) {
    char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    // These codes have no character and give 0, so there is nothing to send back.
    if (code < 32 || code == 127) {
      EXPECT_EQ(c, 0u) << code;
      continue;
    }
    EXPECT_EQ(Utf8ToCp437(Utf8(c)), Codes{static_cast<std::uint8_t>(code)}) << code;
  }
}

}  // namespace
