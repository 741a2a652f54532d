/*
 * Checks what the screen's drawing methods leave in the framebuffer, pixel by pixel, for cells,
 * the whole field, the falling block, the pit walls and the menu frame. A test builds a ScreenRig,
 * changes its field or pictures where needed, calls a drawing method and reads the pixels back.
 * Many tests first paint the screen in colour 5, so that a pixel the call did not touch differs
 * from black, grey and the expected stones. The expected coordinates are written out as numbers or
 * worked out in the test, not taken from the code under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/screen.h"
#include "screen_rig.h"
#include "support/same_screen.h"

namespace game {
namespace {

using fixtures::ScreenRig;
using game::rules::Cell;
using game::rules::CellState;
using game::rules::PlayMode;
using testing_support::SameScreen;

// Takes the column first, while the field's own At takes the row first. Left to its defaults it
// makes an empty cell of colour 0.
rules::Cell At(int column, int row, std::uint8_t colour = 0, CellState state = CellState::kEmpty) {
  return rules::Cell{static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), colour,
                     state};
}

// Every pixel of the square from (x1, y1) to (x2, y2) has `colour`.
void ExpectArea(ScreenRig& rig, int x1, int y1, int x2, int y2, int colour) {
  int wrong = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      // Both ends of the ranges are included, and a range whose end lies before its start passes
      // unchecked. The count rises on wrong pixels alone, so a badly drawn area reports its first
      // three and not hundreds.
      if (rig.At(x, y) != colour && wrong++ < 3) {
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << rig.At(x, y) << ", not " << colour;
      }
    }
  }
}

// The outline from (x1, y1) to (x2, y2) has `colour`.
void ExpectOutline(ScreenRig& rig, int x1, int y1, int x2, int y2, int colour) {
  ExpectArea(rig, x1, y1, x2, y1, colour);
  ExpectArea(rig, x1, y2, x2, y2, colour);
  ExpectArea(rig, x1, y1, x1, y2, colour);
  ExpectArea(rig, x2, y1, x2, y2, colour);
}

// A cell covers 21 x 21 pixels but cells stand 20 apart, so neighbours share a border line: in
// Normal mode column 1 spans x 60 to 80 and column 2 starts at 80.
void ExpectEmptyCell(ScreenRig& rig, int x, int y) {
  ExpectOutline(rig, x, y, x + 20, y + 20, 8);
  ExpectArea(rig, x + 1, y + 1, x + 19, y + 19, 0);
}

struct CellCase {
  PlayMode mode;
  int column, row;
  int x, y;
};

// x is the mode's left edge plus 20 for each column before this one, and y is 20 * (row - 1).
// Small mode's column 3, row 17 gives 100 + 40 = 140 and 320. The first and last cell of each mode
// are here, so both ends of the pit are covered.
const CellCase kCellCases[] = {
    {PlayMode::kSmall, 1, 1, 100, 0},    {PlayMode::kSmall, 3, 17, 140, 320},
    {PlayMode::kNormal, 1, 1, 60, 0},    {PlayMode::kNormal, 7, 17, 180, 320},
    {PlayMode::kLarge, 1, 1, 20, 0},     {PlayMode::kLarge, 11, 17, 220, 320},
    {PlayMode::kNormal, 4, 9, 120, 160},
};

TEST(DrawCell, AnEmptyCellIsADarkGreyOutlineRoundBlack) {
  for (const CellCase& c : kCellCases) {
    SCOPED_TRACE(testing::Message() << "mode " << rules::ModeIndex(c.mode) << " column " << c.column
                                    << " row " << c.row);
    ScreenRig rig(c.mode);
    rig.Paint(5);
    const rules::Cell cell = At(c.column, c.row);
    EXPECT_EQ(rig.screen.CellToScreen(cell),
              (Position{static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)}));
    rig.screen.DrawCell(cell);
    ExpectEmptyCell(rig, c.x, c.y);
    // Nothing beyond the cell's square.
    const int above = std::max(c.y - 1, 0);
    // For row 1 the line above would be y = -1, off the screen, so the side strips start at 0
    // there and the strip above is checked for lower rows alone.
    ExpectArea(rig, c.x - 1, above, c.x - 1, c.y + 21, 5);
    ExpectArea(rig, c.x + 21, above, c.x + 21, c.y + 21, 5);
    ExpectArea(rig, c.x - 1, c.y + 21, c.x + 21, c.y + 21, 5);
    if (c.y > 0) {
      ExpectArea(rig, c.x - 1, c.y - 1, c.x + 21, c.y - 1, 5);
    }
  }
}

TEST(DrawCell, AStoneIsItsPictureInsideTheBorder) {
  for (const CellCase& c : kCellCases) {
    for (CellState state : {CellState::kOccupied, CellState::kMarked}) {
      SCOPED_TRACE(testing::Message()
                   << "mode " << rules::ModeIndex(c.mode) << " column " << c.column << " row "
                   << c.row << " state " << static_cast<int>(state));
      ScreenRig rig(c.mode);
      rig.Paint(5);
      rig.screen.DrawCell(At(c.column, c.row, 3, state));
      ExpectArea(rig, c.x + 1, c.y + 1, c.x + 19, c.y + 19, 3);
      // The border is left as it was.
      ExpectOutline(rig, c.x, c.y, c.x + 20, c.y + 20, 5);
    }
  }
}

TEST(DrawCell, EachColourHasItsOwnPicture) {
  ScreenRig rig(PlayMode::kLarge);
  for (std::uint8_t k = 1; k <= 7; ++k) {
    rig.screen.DrawCell(At(k, 5, k, CellState::kOccupied));
    // Large mode's column 1 starts at x = 20, so column k starts at 20 * k, and row 5 starts at y
    // = 80. Stone 3 must fill x 61 to 79, y 81 to 99.
    ExpectArea(rig, 20 * k + 1, 81, 20 * k + 19, 99, k);
  }
}

TEST(DrawCell, AStoneBlacksOutTheInnerSquareItsPictureLeaves) {
  ScreenRig rig(PlayMode::kSmall);
  // A picture smaller than the 19 x 19 inner square lets the test see what is drawn beneath it:
  // this one covers x 101 to 110 and y 1 to 10.
  rig.pictures.stones[4] = fixtures::Solid(10, 10, 4);
  rig.Paint(5);
  rig.screen.DrawCell(At(1, 1, 4, CellState::kOccupied));
  // The black outline of the inner square shows where the picture does not cover it.
  ExpectArea(rig, 111, 1, 119, 1, 0);
  ExpectArea(rig, 101, 11, 101, 19, 0);
  ExpectArea(rig, 101, 19, 119, 19, 0);
  ExpectArea(rig, 119, 1, 119, 19, 0);
  ExpectArea(rig, 101, 1, 110, 10, 4);
  // The black is an outline and not a fill, so the middle keeps the painted 5. The picture must
  // come after the outline, since it covers the outline's corner at (101, 1).
  ExpectArea(rig, 111, 11, 118, 18, 5);
  ExpectOutline(rig, 100, 0, 120, 20, 5);
}

TEST(DrawCell, AStoneWithoutAPictureHasADrawingOfItsOwn) {
  // The special colour 0, and colours past the seven pictures.
  for (std::uint8_t colour : {0, 8, 9, 255}) {
    // Converted to int so that the trace prints a number; a std::uint8_t would be printed as a
    // character.
    SCOPED_TRACE(int{colour});
    ScreenRig rig(PlayMode::kNormal);
    rig.Paint(5);
    rig.screen.DrawCell(At(2, 2, colour, CellState::kOccupied));
    // Cell corner (80, 20): a white frame round the inner square, the border untouched.
    ExpectOutline(rig, 81, 21, 99, 39, 15);
    ExpectOutline(rig, 80, 20, 100, 40, 5);
    std::set<int> colours;
    for (int y = 21; y <= 39; ++y) {
      for (int x = 81; x <= 99; ++x) {
        colours.insert(rig.At(x, y));
      }
    }
    EXPECT_EQ(colours.count(fixtures::kTrapColour), 0u) << "drew the unused picture";
    EXPECT_EQ(colours.count(5), 0u) << "left part of the square";
    // White from the frame and at least two further colours inside it, so a plain filled square
    // would fail.
    EXPECT_GE(colours.size(), 3u);
    // Unlike every stone picture.
    for (int k = 1; k <= 7; ++k) {
      EXPECT_NE(rig.At(85, 25), k);
    }
  }
}

TEST(DrawCell, TheSpecialStoneLooksTheSameInEveryCell) {
  ScreenRig rig(PlayMode::kLarge);
  rig.screen.DrawCell(At(1, 1, 0, CellState::kOccupied));
  // The two cells differ in state as well as place, so this also holds a marked special stone to
  // the look of an occupied one.
  rig.screen.DrawCell(At(11, 17, 0, CellState::kMarked));
  for (int dy = 0; dy <= 20; ++dy) {
    for (int dx = 0; dx <= 20; ++dx) {
      ASSERT_EQ(rig.At(20 + dx, dy), rig.At(220 + dx, 320 + dy)) << dx << ", " << dy;
    }
  }
}

TEST(DrawField, DrawsEveryCellOfThePitAndNothingElse) {
  struct Case {
    PlayMode mode;
    int left;  // column 1's x
  };
  for (const Case& c :
       {Case{PlayMode::kSmall, 100}, Case{PlayMode::kNormal, 60}, Case{PlayMode::kLarge, 20}}) {
    SCOPED_TRACE(rules::ModeIndex(c.mode));
    ScreenRig rig(c.mode);
    const int columns = rig.settings.columns;
    // A stone of colour 1 + (column + row) % 7 in every third cell.
    for (int column = 1; column <= columns; ++column) {
      for (int row = 1; row <= 17; ++row) {
        if ((column + row) % 3 == 0) {
          // The sum picks a colour from 1 to 7 and never the special 0: column 1, row 2 gives 1 +
          // 3 % 7 = 4. The cell carries the same column and row as its place in the field, because
          // drawing positions a cell by what it carries.
          rig.field.At(row, column) = At(
              column, row, static_cast<std::uint8_t>(1 + (column + row) % 7), CellState::kOccupied);
        }
      }
    }
    rig.Paint(5);
    rig.screen.DrawField();
    for (int column = 1; column <= columns; ++column) {
      for (int row = 1; row <= 17; ++row) {
        SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
        const int x = c.left + 20 * (column - 1);
        const int y = 20 * (row - 1);
        if ((column + row) % 3 == 0) {
          EXPECT_EQ(rig.At(x + 10, y + 10), 1 + (column + row) % 7);
        } else {
          // Borders are tested at empty cells alone: a stone leaves its border as it was, so those
          // lines come from the empty neighbours.
          EXPECT_EQ(rig.At(x + 10, y + 10), 0);
          EXPECT_EQ(rig.At(x + 10, y), 8);
          EXPECT_EQ(rig.At(x, y + 10), 8);
        }
      }
    }
    // The last column's right border, which still belongs to the pit: 60 + 140 = 200 in Normal
    // mode, so the untouched area begins at 201.
    const int right = c.left + 20 * columns;
    // Only rows 1 to 17 and the mode's columns.
    ExpectArea(rig, 0, 341, 639, 479, 5);
    ExpectArea(rig, 0, 0, c.left - 1, 340, 5);
    ExpectArea(rig, right + 1, 0, 639, 340, 5);
  }
}

// The field with the block in Normal mode: colours 1, 2, 3 from the top in column 4, rows 2-4.
void PlaceBlock(ScreenRig& rig) {
  rig.field.block.column = 4;
  rig.field.block.row = 1;
  for (int i = 1; i <= 3; ++i) {
    // Stones are numbered from 1 and carry positions of their own. Stone i goes to row 1 + i,
    // whose top is y = 20 * i, and column 4 starts at x = 120.
    rig.field.block.Stone(i) = At(4, 1 + i, static_cast<std::uint8_t>(i), CellState::kOccupied);
  }
}

TEST(DrawBlock, DrawsTheBlocksStonesAndEraseBlockDrawsTheirCellsEmpty) {
  ScreenRig rig(PlayMode::kNormal);
  PlaceBlock(rig);
  // A landed stone directly under the block, which must survive both drawing and erasing.
  rig.field.At(5, 4) = At(4, 5, 6, CellState::kOccupied);
  rig.screen.DrawField();
  // Copied before any drawing, to show later that erasing changes pixels and leaves the block's
  // position and stones alone.
  const game::rules::Block before = rig.field.block;

  rig.screen.DrawBlock();
  const platform::Framebuffer drawn = rig.frame();
  for (int i = 1; i <= 3; ++i) {
    ExpectArea(rig, 121, 20 * i + 1, 139, 20 * i + 19, i);
  }
  ExpectArea(rig, 121, 81, 139, 99, 6);

  rig.screen.EraseBlock();
  for (int i = 1; i <= 3; ++i) {
    ExpectEmptyCell(rig, 120, 20 * i);
  }
  ExpectArea(rig, 121, 81, 139, 99, 6);
  EXPECT_EQ(rig.field.block.column, before.column);
  EXPECT_EQ(rig.field.block.row, before.row);
  EXPECT_EQ(rig.field.block.stones, before.stones);

  rig.screen.DrawBlock();
  EXPECT_TRUE(SameScreen(rig.frame(), drawn)) << "EraseBlock then DrawBlock changed the screen";
}

TEST(DrawBlock, DrawsOnlyBlockLengthStones) {
  ScreenRig rig(PlayMode::kNormal);
  PlaceBlock(rig);
  // A fourth stone, one past the three that Normal mode's block has. It would appear in row 5, y
  // 81 to 99, if the loops ran over the whole stone array.
  rig.field.block.Stone(4) = At(4, 5, 7, CellState::kOccupied);
  rig.Paint(5);
  rig.screen.DrawBlock();
  ExpectArea(rig, 121, 81, 139, 99, 5);
  rig.screen.EraseBlock();
  ExpectArea(rig, 121, 81, 139, 99, 5);
}

TEST(DrawPit, ThreeYellowWallsTwoPixelsOutsideTheCells) {
  struct Case {
    PlayMode mode;
    int left, right;
  };
  for (const Case& c : {Case{PlayMode::kSmall, 98, 162}, Case{PlayMode::kNormal, 58, 202},
                        Case{PlayMode::kLarge, 18, 242}}) {
    SCOPED_TRACE(rules::ModeIndex(c.mode));
    ScreenRig rig(c.mode);
    rig.screen.DrawPit();
    ExpectArea(rig, c.left, 0, c.left, 342, 14);
    ExpectArea(rig, c.right, 0, c.right, 342, 14);
    ExpectArea(rig, c.left, 342, c.right, 342, 14);
    // No top line and nothing else.
    const auto& pixels = rig.frame().pixels;
    const auto yellow = std::count(pixels.begin(), pixels.end(), 14);
    // Each side has 343 pixels, y 0 to 342, corners included, so the bottom adds just what lies
    // between them. Normal mode gives 686 + 143 = 829, and a higher count would mean yellow
    // elsewhere.
    EXPECT_EQ(yellow, 2 * 343 + (c.right - c.left - 1));
  }
}

TEST(HighlightItem, AYellowFrameRoundTheItemAndUnhighlightBlacksItOut) {
  struct Case {
    int item;
    int x1, y1, x2, y2;
  };
  for (const Case& c :
       {Case{0, 356, 101, 546, 121}, Case{1, 284, 136, 644, 156}, Case{6, 380, 311, 520, 331}}) {
    SCOPED_TRACE(c.item);
    ScreenRig rig;
    rig.screen.HighlightItem(c.item);
    // Item 1's frame reaches x = 644, past the last screen column 639, so its top and bottom lines
    // are cut there.
    const int right = std::min(c.x2, 639);
    ExpectArea(rig, c.x1, c.y1, right, c.y1, 14);
    ExpectArea(rig, c.x1, c.y2, right, c.y2, 14);
    ExpectArea(rig, c.x1, c.y1, c.x1, c.y2, 14);
    const auto& pixels = rig.frame().pixels;
    // Top, bottom and left side, with the corners counted once. Item 0 gives 2 * 191 + 19 = 401,
    // and its right side adds 19 for 420; item 1 has no visible right side and stays at 2 * 356 +
    // 19 = 731.
    long expected = 2 * (right - c.x1 + 1) + (c.y2 - c.y1 - 1);
    if (c.x2 <= 639) {
      ExpectArea(rig, c.x2, c.y1, c.x2, c.y2, 14);
      expected += c.y2 - c.y1 - 1;
    } else {
      // The side beyond the edge is dropped, not moved to the last column.
      EXPECT_EQ(rig.At(639, (c.y1 + c.y2) / 2), 0) << "a right side on the screen";
    }
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 14), expected);

    rig.screen.UnhighlightItem(c.item);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 640 * 480);
    // Over a painted screen, the black frame covers exactly the yellow one's pixels.
    rig.Paint(5);
    rig.screen.UnhighlightItem(c.item);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), expected);
    ExpectArea(rig, c.x1 + 1, c.y1 + 1, right - 1, c.y2 - 1, 5);
  }
}

TEST(HighlightItem, AnIndexOutsideTheMenuDrawsNothing) {
  ScreenRig rig;
  // The version is compared and not the pixels, because a black frame drawn on the black screen
  // would leave the pixels equal. The indexes -1 and 7 lie just outside the valid 0 to 6.
  const auto version = rig.frame().version;
  for (int i : {-1, 7, 1000}) {
    rig.screen.HighlightItem(i);
    rig.screen.UnhighlightItem(i);
  }
  EXPECT_EQ(rig.frame().version, version);
}

}  // namespace
}  // namespace game
