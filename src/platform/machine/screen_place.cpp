#include "platform/machine/screen_place.h"

#include <algorithm>
#include <cstdint>

namespace platform::machine {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Floor division for negative numerators too: a point left of the picture maps left of it.
std::int64_t Down(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

ScreenPlace Centred(int width, int height, int w, int h, int prescale) {
  return {.x = static_cast<int>(Down(width - w, 2)),
          .y = static_cast<int>(Down(height - h, 2)),
          .width = w,
          .height = h,
          .prescale = prescale};
}

}  // namespace

std::optional<Scaling> ScalingNamed(std::string_view name) {
  if (name == "fill") {
    return Scaling::kFill;
  }
  if (name == "integer") {
    return Scaling::kInteger;
  }
  return std::nullopt;
}

ScreenPlace PlaceScreen(int width, int height, Scaling scaling) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int whole = std::max(1, std::min(width / kWidth, height / kHeight));
  // The largest 4:3 rectangle in the room: the side that binds first fills it.
  const bool widthBinds = std::int64_t{width} * kHeight <= std::int64_t{height} * kWidth;
  const int w = widthBinds ? width : static_cast<int>(std::int64_t{height} * kWidth / kHeight);
  const int h = widthBinds ? static_cast<int>(std::int64_t{width} * kHeight / kWidth) : height;
  const bool wholeFits = whole * kWidth <= width && whole * kHeight <= height;
  if (scaling == Scaling::kInteger || (wholeFits && whole * kWidth >= kWholeFillsWell * w)) {
    return Centred(width, height, whole * kWidth, whole * kHeight, whole);
  }
  // The enlargement that is at least the picture's size, so the filter only shrinks.
  const int prescale = std::max(1, static_cast<int>(Down(w + kWidth - 1, kWidth)));
  return Centred(width, height, std::max(w, 1), std::max(h, 1), prescale);
}

ScreenPoint PointOnScreen(const ScreenPlace& place, int x, int y) {
  return {static_cast<int>(Down(std::int64_t{x - place.x} * kWidth, place.width)),
          static_cast<int>(Down(std::int64_t{y - place.y} * kHeight, place.height))};
}

}  // namespace platform::machine
