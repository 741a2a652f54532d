#pragma once

#include <string>

#include "platform/framebuffer.h"

namespace platform::headless {

// Writes the screen as an 8-bit indexed PNG with the 16-colour palette, so that a pixel's value
// is its colour number. Answers false with a reason in `error`.
bool WriteScreenPng(const std::string& path, const Framebuffer& frame, std::string& error);

}  // namespace platform::headless
