/*
 * Checks how the button and axis numbers of a browser's standard gamepad map to the translator's
 * constants, and how a stick position becomes an integer. One test goes on through
 * GamepadTranslator into a KeyBuffer, so that the mapping is also checked by the keys it yields.
 */
#include "platform/web/pad_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/keyboard.h"
#include "platform/machine/gamepad.h"
#include "platform/scan_codes.h"

namespace platform::web {
namespace {

TEST(PadLayout, StandardButtonsAreTheTranslatorsOnes) {
  struct Case {
    int index;
    // Empty where the index stands for no button the translator takes: 6 and 7 within the layout,
    // and numbers outside it such as -1 and 17.
    std::optional<int> button;
  };
  const Case cases[] = {
      {0, machine::kPadA},
      {1, machine::kPadB},
      {2, machine::kPadX},
      {3, machine::kPadY},
      {4, machine::kPadLeftShoulder},
      {5, machine::kPadRightShoulder},
      {6, std::nullopt},
      {7, std::nullopt},
      {8, machine::kPadBack},
      {9, machine::kPadStart},
      {10, machine::kPadLeftStick},
      {11, machine::kPadRightStick},
      {12, machine::kPadDpadUp},
      {13, machine::kPadDpadDown},
      {14, machine::kPadDpadLeft},
      {15, machine::kPadDpadRight},
      {16, machine::kPadGuide},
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
  machine::GamepadTranslator pad;
  KeyBuffer keys;
  // The dereference relies on 13 and 0 having a button, as the table above checks. Both presses
  // come before the first Pop, so the order of the keys is checked too.
  ASSERT_EQ(pad.Button(*StandardPadButton(13), true, 0, keys), 1);
  ASSERT_EQ(pad.Button(*StandardPadButton(0), true, 0, keys), 1);
  EXPECT_EQ(keys.Pop(), KeyStroke::Extended(scan::kDown));
  EXPECT_EQ(keys.Pop(), KeyStroke::Char(' '));
  EXPECT_TRUE(keys.Empty());
}

TEST(PadLayout, TheLeftStickOnSdlsScale) {
  EXPECT_EQ(StandardPadAxis(0), machine::kPadLeftX);
  EXPECT_EQ(StandardPadAxis(1), machine::kPadLeftY);
  EXPECT_EQ(StandardPadAxis(2), std::nullopt);
  EXPECT_EQ(StandardPadAxis(3), std::nullopt);
  // The factor is 32767 on both sides, with rounding to the nearest: 0.5 gives 16383.5 and so
  // 16384, -0.25 gives -8191.75 and so -8192. Positions beyond 1 or -1 are clamped, infinity
  // included, and NaN counts as centred.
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
