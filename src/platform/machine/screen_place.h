#pragma once

#include <optional>
#include <string_view>

namespace platform::machine {

// How the 640 x 480 picture is fitted to an output (a window, a full screen, a page's room).
enum class Scaling {
  // Fills the room, keeping its shape: a whole multiple where one fills it well, otherwise a
  // sharp scale (each pixel a block of equal size whose edges alone are blended).
  kFill,
  // Only whole multiples, every pixel the same number of output pixels (`--scale integer`).
  kInteger,
};

// "fill" or "integer", as the programs' option names them.
std::optional<Scaling> ScalingNamed(std::string_view name);

// Where the picture lies in an output of `width` x `height` pixels, centred.
struct ScreenPlace {
  int x = 0;  // the picture's rectangle in output pixels; may be larger than the output
  int y = 0;  // (whole multiples of a room under 640 x 480 keep 1x, cut at its edges)
  int width = 640;
  int height = 480;
  // The picture is first enlarged by this whole multiple with nearest sampling, then
  // filtered smoothly to width x height; a whole multiple is just that enlargement.
  int prescale = 1;
  bool Whole() const { return width == 640 * prescale && height == 480 * prescale; }
  bool operator==(const ScreenPlace&) const = default;
};

// A whole multiple counts as filling the room well when it reaches this share of the size the
// sharp scale would give.
inline constexpr double kWholeFillsWell = 0.95;

ScreenPlace PlaceScreen(int width, int height, Scaling scaling);

// The framebuffer pixel under output pixel (x, y), for pointer events: beyond the picture's
// edges, a point beyond the framebuffer's (a drag goes on there).
struct ScreenPoint {
  int x = 0;
  int y = 0;
};
ScreenPoint PointOnScreen(const ScreenPlace& place, int x, int y);

}  // namespace platform::machine
