#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics.h"

namespace screen {

// A screen position in pixels: x to the right, y downwards from the top-left pixel.
struct Position {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

inline constexpr int kMenuItems = 7;

// The game's one screen: graphics, the fixed layout of its screens and the text cursor.
class Screen {
 public:
  // Starts graphics (its outcome is not examined: a failure shows at the first drawing) and
  // sets the layout.
  explicit Screen(platform::Graphics& graphics);

  // The cursor becomes one of the stored positions; draws nothing.
  void SetCursor(Position position) { cursor = position; }
  // Clears the whole screen to colour 0; the cursor and every other field stay.
  void Clear();
  // Back to the text mode of before graphics.
  void LeaveGraphics();

  Position cursor;  // where the next text is drawn, its top-left corner
  Position CreditPos{300, 10};
  Position ScorePos{300, 50};
  Position HomePos{0, 0};
  Position BottomPos;
  std::array<Position, kMenuItems> MenuPos = {
      {{372, 105}, {300, 140}, {354, 175}, {312, 210}, {348, 245}, {348, 280}, {396, 315}}};
  std::array<std::int16_t, kMenuItems> MenuWidth = {158, 328, 192, 276, 204, 204, 108};
  Position previousCursor;  // where the underline cursor was last drawn
  Position FieldOrigin{0, -20};
  std::int16_t largestX = 0;
  std::int16_t largestY = 0;
  bool cursorShown = false;

  platform::Graphics& graphics;
};

}  // namespace screen
