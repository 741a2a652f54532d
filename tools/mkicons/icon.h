#pragma once

#include <array>
#include <string>

#include "mkassets/pixel_grid.h"
#include "platform/headless/png_writer.h"

namespace icons {

// The sizes of the game's icon in the desktop's icon theme, in pixels square.
inline constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

// A square picture in colour numbers, and its shape: 1 where it is opaque, 0 where clear.
struct IconArt {
  assets::PixelGrid colours;
  assets::PixelGrid shape;
};

// What the icon shows: four of the game's stones two by two, a pixel apart.
IconArt Art();

// The art scaled to size x size: each pixel the mean of the part of the art it covers, so that
// every size shows the same stones without jagged steps.
platform::headless::RgbaImage Scaled(const IconArt& art, int size);

// Writes the icon as DIR/NxN/apps/tolvo.png for each size, making the directories. False with
// the reason in `error`.
bool WriteIcons(const std::string& dir, std::string& error);

// The size the programs' windows show the icon at.
inline constexpr int kWindowIconSize = 64;

// The C++ source that defines the window's icon (apps/window_icon.h) as the PNG of its size
// shows it.
std::string WindowIconSource();

// Writes that source to `path`. False with the reason in `error`.
bool WriteWindowIconSource(const std::string& path, std::string& error);

}  // namespace icons
