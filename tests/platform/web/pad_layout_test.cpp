/*
 * Checks how the browser's standard gamepad numbers become the buttons, axes and stick values that
 * GamepadTranslator works with. Numbers without a counterpart give an empty optional. One test
 * carries two buttons on to their key strokes.
 */
#include "platform/web/pad_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/keyboard.h"
#include "platform/shared/gamepad.h"

namespace platform::web {
namespace {

TEST(PadLayout, StandardButtonsAreTheTranslatorsOnes) {
  struct Case {
    int index;
    std::optional<int> button;
  };
  // Buttons 6 and 7 are the triggers, which have no counterpart here; 17, -1 and 1000 lie outside
  // the layout.
  const Case cases[] = {
      {0, shared::kPadA},
      {1, shared::kPadB},
      {2, shared::kPadX},
      {3, shared::kPadY},
      {4, shared::kPadLeftShoulder},
      {5, shared::kPadRightShoulder},
      {6, std::nullopt},
      {7, std::nullopt},
      {8, shared::kPadBack},
      {9, shared::kPadStart},
      {10, shared::kPadLeftStick},
      {11, shared::kPadRightStick},
      {12, shared::kPadDpadUp},
      {13, shared::kPadDpadDown},
      {14, shared::kPadDpadLeft},
      {15, shared::kPadDpadRight},
      {16, shared::kPadGuide},
      {17, std::nullopt},
      {-1, std::nullopt},
      {1000, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StandardPadButton(c.index), c.button) << c.index;
  }
}

TEST(PadLayout, TheDpadAndFaceButtonsGiveTheGamesKeys) {
  // Through the translator, as the page hands them on: the D-pad's down is the cursor key and
  // repeats, A is Space.
  shared::GamepadTranslator pad;
  KeyBuffer keys;
  ASSERT_EQ(pad.Button(*StandardPadButton(13), true, 0, keys), 1);
  ASSERT_EQ(pad.Button(*StandardPadButton(0), true, 0, keys), 1);
  EXPECT_EQ(keys.Pop(), KeyStroke::Extended(80));
  EXPECT_EQ(keys.Pop(), KeyStroke::Char(' '));
  EXPECT_TRUE(keys.Empty());
}

TEST(PadLayout, TheLeftStickOnSdlsScale) {
  EXPECT_EQ(StandardPadAxis(0), shared::kPadLeftX);
  EXPECT_EQ(StandardPadAxis(1), shared::kPadLeftY);
  EXPECT_EQ(StandardPadAxis(2), std::nullopt);
  EXPECT_EQ(StandardPadAxis(3), std::nullopt);
  // The scale is 32767 both ways, so -1 gives -32767. Results are rounded: 0.5 makes 16383.5 and
  // becomes 16384. Positions beyond the ends are clamped, infinity included, and NaN counts as the
  // centre.
  const struct {
    double position;
    int value;
  } cases[] = {{0, 0},       {1, 32767},   {-1, -32767},      {0.5, 16384},     {-0.25, -8192},
               {1.5, 32767}, {-7, -32767}, {std::nan(""), 0}, {INFINITY, 32767}};
  for (const auto& c : cases) {
    EXPECT_EQ(StandardAxisValue(c.position), c.value) << c.position;
  }
}

}  // namespace
}  // namespace platform::web
