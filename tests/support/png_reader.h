#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace testing_support {

// A PNG as it is stored: its size and kind, its palette, and for an 8-bit indexed image its
// pixels (colour numbers), for an 8-bit RGBA one its red, green, blue and alpha bytes, row
// after row.
struct StoredPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colourType = -1;
  int bitDepth = 0;
  std::vector<platform::Rgb> palette;
  std::vector<std::uint8_t> pixels;
};

// False when the file is missing or not a PNG.
bool ReadPng(const std::string& path, StoredPng& png);

// The colour numbers of an 8-bit indexed 640 x 480 PNG, as the runner writes screens; empty
// for anything else.
std::vector<std::uint8_t> ReadScreenPng(const std::string& path);

}  // namespace testing_support
