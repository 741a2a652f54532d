// Draws the title and a field of each play mode with the default data files, writes each screen
// as a PNG and reads it back: the file holds the screen drawn, and shows the pictures, the pit
// and the menu frame where they were put. TOLVO_SHOTS keeps the PNGs for looking at.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/default_pictures.h"
#include "game/menu.h"
#include "game/screen.h"
#include "screen_rig.h"
#include "screen_shot.h"
#include "support/same_screen.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using fixtures::ScreenRig;
using testing_support::SameScreen;

// The colour of pixel (x, y) of a picture, read from its planes.
int PicturePixel(const pictures::Picture& p, int x, int y) {
  const std::size_t planeRow = platform::ImageBytesPerPlaneRow(pictures::PictureWidth(p));
  const std::size_t row = platform::kImageHeaderSize + static_cast<std::size_t>(y) * 4 * planeRow;
  const std::size_t byte = static_cast<std::size_t>(x / 8);
  int colour = 0;
  for (std::size_t plane = 0; plane < 4; ++plane) {
    if (p.block[row + plane * planeRow + byte] & (0x80 >> (x % 8))) {
      colour |= 1 << plane;
    }
  }
  return colour;
}

// The shot shows the picture with its top-left pixel at (x, y).
::testing::AssertionResult ShowsPicture(const platform::Framebuffer& shot, int x, int y,
                                        const pictures::Picture& p) {
  const int width = static_cast<int>(pictures::PictureWidth(p));
  const int height = static_cast<int>(pictures::PictureHeight(p));
  for (int dy = 0; dy < height; ++dy) {
    for (int dx = 0; dx < width; ++dx) {
      if (shot.At(x + dx, y + dy) != PicturePixel(p, dx, dy)) {
        return ::testing::AssertionFailure()
               << "(" << x + dx << ", " << y + dy << ") is " << int{shot.At(x + dx, y + dy)}
               << ", the picture's (" << dx << ", " << dy << ") " << PicturePixel(p, dx, dy);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class ScreenShots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { art_ = new pictures::GamePictures(fixtures::DefaultPictures()); }
  static void TearDownTestSuite() {
    delete art_;
    art_ = nullptr;
  }
  static pictures::GamePictures* art_;

  // The rig's screen as its PNG shows it; the PNG must hold that screen pixel for pixel.
  platform::Framebuffer Shoot(ScreenRig& rig, const std::string& name) {
    const platform::Framebuffer shot = fixtures::ShotOf(rig.frame(), dir_, name);
    EXPECT_TRUE(SameScreen(shot, rig.frame())) << name;
    return shot;
  }

  testing_support::TempDir dir_;
};

pictures::GamePictures* ScreenShots::art_ = nullptr;

TEST_F(ScreenShots, Title) {
  for (std::uint16_t second = 0; second < 4; ++second) {
    ScreenRig rig(game::rules::PlayMode::kNormal, nullptr, *art_);
    rig.t.clock.Script({{20, 15, second, 37}});
    rig.screen.ShowTitle();
    const platform::Framebuffer shot = Shoot(rig, "title_" + std::to_string(second) + ".png");
    // The title picture, where no stone is put.
    EXPECT_TRUE(ShowsPicture(shot, 175, 145, art_->title)) << "second " << second;
  }
}

// Fills the pit below its top four rows with stones of every colour the mode has, puts the
// block near the top, and draws the field, the walls and the menu with the first item framed.
std::uint8_t StoneColour(const ScreenRig& rig, int column, int row) {
  return static_cast<std::uint8_t>(1 + (column * 3 + row * 2) % rig.settings.colourCount);
}

void DrawGameScreen(ScreenRig& rig, bool withSpecialStone) {
  const int columns = rig.settings.columns;
  const int colours = rig.settings.colourCount;
  for (int column = 1; column <= columns; ++column) {
    for (int row = 5; row <= rig.settings.rows; ++row) {
      if (row < 9 && (column * 5 + row) % 4 == 0) {
        continue;  // a ragged surface
      }
      rig.field.At(row, column) =
          game::rules::Cell{static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                            StoneColour(rig, column, row), game::rules::CellState::kOccupied};
    }
  }
  if (withSpecialStone) {
    rig.field.At(12, 2).colour = game::rules::specialColour;
  }
  const int middle = (columns + 1) / 2;
  rig.field.block.column = static_cast<std::int16_t>(middle);
  rig.field.block.row = 0;
  for (int i = 1; i <= rig.settings.blockLength; ++i) {
    rig.field.block.Stone(i) = game::rules::Cell{
        static_cast<std::int16_t>(middle), static_cast<std::int16_t>(i),
        static_cast<std::uint8_t>(1 + (i * 2) % colours), game::rules::CellState::kOccupied};
  }

  Screen& s = rig.screen;
  s.DrawField();
  s.DrawBlock();
  s.DrawPit();
  game::Menu menu(s, rig.settings);
  menu.DrawMenu();
  s.SetCursor(s.ScorePos);
  s.WriteText("Score: 0");
  menu.ShowHighlight();
}

// The top-left pixel of the stone in the cell.
Position StoneCorner(const ScreenRig& rig, int column, int row) {
  const Position at = rig.screen.CellToScreen(
      game::rules::Cell{static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), 0, {}});
  return {static_cast<std::int16_t>(at.x + 1), static_cast<std::int16_t>(at.y + 1)};
}

TEST_F(ScreenShots, FieldInEveryMode) {
  for (game::rules::PlayMode mode : {game::rules::PlayMode::kSmall, game::rules::PlayMode::kNormal,
                                     game::rules::PlayMode::kLarge}) {
    const std::string_view name = game::rules::ModeNames[game::rules::ModeIndex(mode)];
    SCOPED_TRACE(name);
    ScreenRig rig(mode, nullptr, *art_);
    DrawGameScreen(rig, false);
    const platform::Framebuffer shot = Shoot(rig, "field_" + std::string(name) + ".png");

    const int columns = rig.settings.columns;
    const int rows = rig.settings.rows;
    // The stones in the bottom corners and the block's top stone.
    for (const int column : {1, columns}) {
      const Position at = StoneCorner(rig, column, rows);
      EXPECT_TRUE(ShowsPicture(shot, at.x, at.y, art_->stones[StoneColour(rig, column, rows)]))
          << "column " << column;
    }
    const Position top = StoneCorner(rig, (columns + 1) / 2, 1);
    EXPECT_TRUE(ShowsPicture(shot, top.x, top.y, art_->stones[1 + 2 % rig.settings.colourCount]));
    // The pit's bottom corners, in yellow, with black outside them.
    const Position bottomLeft = StoneCorner(rig, 1, rows);
    const Position bottomRight = StoneCorner(rig, columns, rows);
    const int bottom = bottomLeft.y + 21;
    EXPECT_EQ(shot.At(bottomLeft.x - 3, bottom), kYellow);
    EXPECT_EQ(shot.At(bottomRight.x + 21, bottom), kYellow);
    EXPECT_EQ(shot.At(bottomLeft.x - 4, bottom + 1), kBlack);
    EXPECT_EQ(shot.At(bottomRight.x + 22, bottom + 1), kBlack);
    // The yellow frame round the first menu item: its corners.
    const Position item = rig.screen.MenuPos[0];
    const int right = item.x + rig.screen.MenuWidth[0] + 16;
    EXPECT_EQ(shot.At(item.x - 16, item.y - 4), kYellow);
    EXPECT_EQ(shot.At(right, item.y + 16), kYellow);
    EXPECT_EQ(shot.At(item.x - 17, item.y - 5), kBlack);
  }
}

TEST_F(ScreenShots, SpecialStone) {
  ScreenRig rig(game::rules::PlayMode::kSmall, nullptr, *art_);
  DrawGameScreen(rig, true);
  const platform::Framebuffer shot = Shoot(rig, "field_special.png");
  // A white frame round four coloured quarters; its neighbour below is a stone picture.
  const Position at = StoneCorner(rig, 2, 12);
  EXPECT_EQ(shot.At(at.x, at.y), kWhite);
  EXPECT_EQ(shot.At(at.x + 18, at.y + 18), kWhite);
  EXPECT_EQ(shot.At(at.x + 4, at.y + 4), 12);
  EXPECT_EQ(shot.At(at.x + 14, at.y + 4), 10);
  EXPECT_EQ(shot.At(at.x + 4, at.y + 14), 9);
  EXPECT_EQ(shot.At(at.x + 14, at.y + 14), kYellow);
  const Position below = StoneCorner(rig, 2, 13);
  EXPECT_TRUE(ShowsPicture(shot, below.x, below.y, art_->stones[StoneColour(rig, 2, 13)]));
}

}  // namespace
}  // namespace game
