// Draws the title and a field of each play mode with the default data files and writes them as
// PNGs into SHOTS_DIR, for looking at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mkassets/asset_files.h"
#include "platform/headless/png_writer.h"
#include "screen/screen.h"
#include "screen_rig.h"

namespace screen {
namespace {

using fixtures::ScreenRig;

// Cuts `bytes` into records of `length` bytes, each in a block one byte longer, as the loader
// keeps them.
void Load(const std::vector<std::uint8_t>& bytes, std::size_t length, pictures::Picture* into,
          std::size_t count) {
  ASSERT_EQ(bytes.size(), length * count);
  for (std::size_t i = 0; i < count; ++i) {
    into[i].block.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i * length),
                         bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * length));
    into[i].block.push_back(0);
  }
}

pictures::GamePictures DefaultPictures() {
  pictures::GamePictures p;
  for (const assets::AssetFile& file : assets::PictureFiles()) {
    if (file.name == "Tolvo.ttl") {
      Load(file.bytes, pictures::kTitleRecordLength, &p.title, 1);
    } else if (file.name == "Tolvo.chr") {
      Load(file.bytes, pictures::kGlyphRecordLength, p.glyphs.data(), pictures::kGlyphCount);
    } else if (file.name.starts_with("Tolvo.p")) {
      const int k = file.name.back() - '0';
      Load(file.bytes, pictures::kStoneRecordLength, &p.stones[static_cast<std::size_t>(k)], 1);
    } else {
      ADD_FAILURE() << "unknown picture file " << file.name;
    }
  }
  return p;
}

void Shoot(const ScreenRig& rig, const std::string& name) {
  std::filesystem::create_directories(SHOTS_DIR);
  const std::string path = std::string(SHOTS_DIR) + "/" + name;
  std::string error;
  EXPECT_TRUE(platform::headless::WriteScreenPng(path, rig.t.platform.graphics.Frame(), error))
      << path << ": " << error;
}

class ScreenShots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { art_ = new pictures::GamePictures(DefaultPictures()); }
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
  const std::string mode(core::ModeNames[rig.settings.mode]);
  const std::string items[] = {
      "Play New Game",
      "\x7F Start with 0 Full Rows \x80 ",
      "\x7F Sound is On  \x80",
      "\x7F Play in " + mode + " Mode " + (rig.settings.mode == core::Normal ? "" : " ") + "\x80",
      "Show Hall of Fame",
      "Game Instructions",
      "Exit Game"};
  for (int i = 0; i < kMenuItems; ++i) {
    s.SetCursor(s.MenuPos[static_cast<std::size_t>(i)]);
    s.WriteText(items[i]);
  }
  s.SetCursor(s.CreditPos);
  s.WriteText("Tolvo - falling stones");
  s.SetCursor(s.ScorePos);
  s.WriteText("Score: 0");
  s.SetCursor(s.BottomPos);
  s.WriteText("(Esc) during game will abort game.");
  s.HighlightItem(0);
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
