/*
 * Switches the display into graphics and back, measuring it only once graphics has started.
 */
#include "screen/screen.h"

namespace screen {

Screen::Screen(platform::Graphics& g) : graphics(g) {
  graphics.InitGraph();
  largestX = static_cast<std::int16_t>(graphics.GetMaxX());
  largestY = static_cast<std::int16_t>(graphics.GetMaxY());
  // A largestY of 349 gives y 337, leaving 13 rows.
  BottomPos = {0, static_cast<std::int16_t>(largestY - 12)};
  cursorShown = false;
  cursor = HomePos;
  previousCursor = HomePos;
}

void Screen::Clear() {
  graphics.ClearViewPort();
}

void Screen::LeaveGraphics() {
  graphics.RestoreCrtMode();
}

}  // namespace screen
