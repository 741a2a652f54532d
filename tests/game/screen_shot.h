#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/framebuffer.h"
#include "platform/headless/png_writer.h"
#include "support/kept_shots.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace game::fixtures {

// Writes `frame` as the PNG `name` in `dir` and answers what the file shows, read back as a
// screen; the file must be a 640 x 480 8-bit indexed PNG in the 16-colour palette. An unreadable
// file reads as a screen of colour 16, which no pixel drawn ever has.
inline platform::Framebuffer ShotOf(const platform::Framebuffer& frame,
                                    const testing_support::TempDir& dir, const std::string& name) {
  platform::Framebuffer shown;
  shown.pixels.fill(16);
  const std::string path = dir.Path(name);
  std::string error;
  if (!platform::headless::WriteScreenPng(path, frame, error)) {
    ADD_FAILURE() << path << ": " << error;
    return shown;
  }
  testing_support::KeepShot(path);
  testing_support::StoredPng png;
  if (!testing_support::ReadPng(path, png)) {
    ADD_FAILURE() << path << " is no PNG";
    return shown;
  }
  EXPECT_EQ(png.width, 640u) << name;
  EXPECT_EQ(png.height, 480u) << name;
  EXPECT_EQ(png.colourType, 3) << name << ": not indexed";
  EXPECT_EQ(png.bitDepth, 8) << name;
  EXPECT_EQ(png.palette.size(), platform::kPalette.size()) << name;
  for (std::size_t i = 0; i < png.palette.size() && i < platform::kPalette.size(); ++i) {
    const platform::Rgb& want = platform::kPalette[i];
    const platform::Rgb& got = png.palette[i];
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
        << name << ": palette entry " << i;
  }
  if (png.pixels.size() == shown.pixels.size()) {
    std::copy(png.pixels.begin(), png.pixels.end(), shown.pixels.begin());
  } else {
    ADD_FAILURE() << name << " holds " << png.pixels.size() << " pixels";
  }
  return shown;
}

}  // namespace game::fixtures
