// Draws the title and a field of each play mode with the default data files and writes them as
// PNGs into SHOTS_DIR, for looking at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/menu.h"
#include "platform/headless/png_writer.h"
#include "screen/default_pictures.h"
#include "screen/screen.h"
#include "screen_rig.h"

namespace screen {
namespace {

using fixtures::ScreenRig;

void Shoot(const ScreenRig& rig, const std::string& name) {
  std::filesystem::create_directories(SHOTS_DIR);
  const std::string path = std::string(SHOTS_DIR) + "/" + name;
  std::string error;
  EXPECT_TRUE(platform::headless::WriteScreenPng(path, rig.t.platform.graphics.Frame(), error))
      << path << ": " << error;
}

class ScreenShots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { art_ = new pictures::GamePictures(fixtures::DefaultPictures()); }
  static void TearDownTestSuite() {
    delete art_;
    art_ = nullptr;
  }
  static pictures::GamePictures* art_;
};

pictures::GamePictures* ScreenShots::art_ = nullptr;

TEST_F(ScreenShots, Title) {
  for (std::uint16_t second = 0; second < 4; ++second) {
    ScreenRig rig(core::Normal, nullptr, *art_);
    rig.t.clock.Script({{20, 15, second, 37}});
    rig.screen.ShowTitle();
    Shoot(rig, "title_" + std::to_string(second) + ".png");
  }
}

// Fills the pit below its top four rows with stones of every colour the mode has, puts the
// block near the top, and draws the field, the walls and the menu with the first item framed.
void DrawGameScreen(ScreenRig& rig, bool withSpecialStone) {
  const int columns = rig.settings.columns;
  const int colours = rig.settings.colourCount;
  for (int column = 1; column <= columns; ++column) {
    for (int row = 5; row <= rig.settings.rows; ++row) {
      if (row < 9 && (column * 5 + row) % 4 == 0) {
        continue;  // a ragged surface
      }
      const auto colour = static_cast<std::uint8_t>(1 + (column * 3 + row * 2) % colours);
      rig.field.At(row, column) =
          core::Cell{static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), colour,
                     core::Occupied};
    }
  }
  if (withSpecialStone) {
    rig.field.At(12, 2).colour = core::specialColour;
  }
  const int middle = (columns + 1) / 2;
  rig.field.block.column = static_cast<std::int16_t>(middle);
  rig.field.block.row = 0;
  for (int i = 1; i <= rig.settings.blockLength; ++i) {
    rig.field.block.Stone(i) =
        core::Cell{static_cast<std::int16_t>(middle), static_cast<std::int16_t>(i),
                   static_cast<std::uint8_t>(1 + (i * 2) % colours), core::Occupied};
  }

  Screen& s = rig.screen;
  s.DrawField();
  s.DrawBlock();
  s.DrawPit();
  core::Menu menu(s, rig.settings);
  menu.DrawMenu();
  s.SetCursor(s.ScorePos);
  s.WriteText("Score: 0");
  menu.ShowHighlight();
}

TEST_F(ScreenShots, FieldInEveryMode) {
  for (std::uint8_t mode : {core::Small, core::Normal, core::Large}) {
    ScreenRig rig(mode, nullptr, *art_);
    DrawGameScreen(rig, false);
    Shoot(rig, "field_" + std::string(core::ModeNames[mode]) + ".png");
  }
}

TEST_F(ScreenShots, SpecialStone) {
  ScreenRig rig(core::Small, nullptr, *art_);
  DrawGameScreen(rig, true);
  Shoot(rig, "field_special.png");
}

}  // namespace
}  // namespace screen
