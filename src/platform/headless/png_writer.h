#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace platform::headless {

// Writes the screen as an 8-bit indexed PNG with the 16-colour palette, so that a pixel's value
// is its colour number. Answers false with a reason in `error`.
bool WriteScreenPng(const std::string& path, const Framebuffer& frame, std::string& error);

// A picture of any size as 8-bit red, green, blue and alpha, row after row from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // 4 * width * height
};

// Writes the picture as an 8-bit RGBA PNG; false with a reason in `error`, as above.
bool WriteRgbaPng(const std::string& path, const RgbaImage& image, std::string& error);

// The same PNG's bytes, in `bytes`.
bool EncodeRgbaPng(const RgbaImage& image, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace platform::headless
