#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The art scaled to `inner` pixels square in the middle of an opaque size x size square of
// `background`, for the places that want a whole square: a home screen's tile, an installed
// app's masked shape.
platform::headless::RgbaImage OnBackground(const IconArt& art, int size, int inner,
                                           platform::Rgb background);

// The browser's page's icons, each a file of the page's folder.
enum class WebIconKind {
  kPlain,     // the icon, clear around the stones
  kMaskable,  // on the page's black, the stones within the circle that any mask leaves whole
  kTile,      // on the page's black, with a margin
};
struct WebIcon {
  std::string_view file;
  int size;
  WebIconKind kind;
};
inline constexpr std::array<WebIcon, 7> kWebIcons = {{
    {"icon-16.png", 16, WebIconKind::kPlain},
    {"icon-32.png", 32, WebIconKind::kPlain},
    {"icon-192.png", 192, WebIconKind::kPlain},
    {"icon-512.png", 512, WebIconKind::kPlain},
    {"icon-maskable-192.png", 192, WebIconKind::kMaskable},
    {"icon-maskable-512.png", 512, WebIconKind::kMaskable},
    {"apple-touch-icon.png", 180, WebIconKind::kTile},
}};
// The sizes favicon.ico holds, each the plain icon.
inline constexpr std::array<int, 3> kFaviconSizes = {16, 32, 48};

// The picture of `icon`.
platform::headless::RgbaImage WebIconImage(const IconArt& art, const WebIcon& icon);

// An ICO file holding the PNG files `pngs` as they are, each `sizes[i]` pixels square (at most
// 256).
std::vector<std::uint8_t> IcoFile(const std::vector<std::vector<std::uint8_t>>& pngs,
                                  const std::vector<int>& sizes);

// Writes the page's icons and favicon.ico into DIR, which must exist. False with the reason in
// `error`.
bool WriteWebIcons(const std::string& dir, std::string& error);

// The size the programs' windows show the icon at.
inline constexpr int kWindowIconSize = 64;

// The C++ source that defines the window's icon (apps/window_icon.h) as the PNG of its size
// shows it.
std::string WindowIconSource();

// Writes that source to `path`. False with the reason in `error`.
bool WriteWindowIconSource(const std::string& path, std::string& error);

}  // namespace icons
