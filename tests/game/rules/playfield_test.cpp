/*
 * Exercises the falling block and the grid it lands in, with scripted draws where exact colours
 * matter and seeded ones for a sweep over many fields. Rows and columns count from 1, with row 1
 * at the top, and the block's own row is the one above its top stone, so stone i stands at row +
 * i. Spawning, falling and sideways moves give their outcome in block.blocked rather than as a
 * return value. The field keeps using the settings object it was built with, so that object must
 * outlive it, and later changes to it take effect.
 */
#include "game/rules/playfield.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random.h"
#include "support/fake_clock.h"
#include "support/field_text.h"
#include "support/scripted_random.h"

namespace {

using game::rules::Cell;
using game::rules::CellState;
using game::rules::GameSettings;
using game::rules::Playfield;
using game::rules::PlayMode;
using testing_support::FieldRows;
using testing_support::ModeSettings;
using testing_support::ScriptedRandom;
using testing_support::SetBottomRows;

// Gives the block the colours (top to bottom) and puts it at (column, row).
void SetBlock(Playfield& field, int column, int row, const std::vector<std::uint8_t>& colours) {
  // With row 5 the stones of a three-stone block stand in rows 6, 7 and 8. The blocked flag is
  // left as it was, which some tests below make use of.
  field.block.column = static_cast<std::int16_t>(column);
  field.block.row = static_cast<std::int16_t>(row);
  // Stones are numbered from 1 but the colours from 0, hence the i - 1.
  for (int i = 1; i <= static_cast<int>(colours.size()); ++i) {
    Cell& stone = field.block.Stone(i);
    stone.column = static_cast<std::int16_t>(column);
    stone.row = static_cast<std::int16_t>(row + i);
    stone.colour = colours[static_cast<std::size_t>(i - 1)];
    stone.state = CellState::kOccupied;
  }
}

// The position is held twice, once for the block and once in every stone, and a move has to keep
// the two in step.
void ExpectBlockAt(const Playfield& field, int length, int column, int row) {
  EXPECT_EQ(field.block.column, column);
  EXPECT_EQ(field.block.row, row);
  for (int i = 1; i <= length; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(field.block.Stone(i).column, column);
    EXPECT_EQ(field.block.Stone(i).row, row + i);
  }
}

std::vector<int> BlockColours(const Playfield& field, int length) {
  std::vector<int> out;
  for (int i = 1; i <= length; ++i) {
    out.push_back(field.GetStone(i).colour);
  }
  return out;
}

TEST(Playfield, InitPlayfieldSeedsThenEmptiesEveryCellWithItsOwnPosition) {
  GameSettings s = ModeSettings(PlayMode::kLarge);
  ScriptedRandom random;
  Playfield field(s, random);
  // Junk in every cell makes sure the values checked below come from InitPlayfield and not from
  // the constructor.
  for (Cell& cell : field.cells) {
    cell = Cell{99, -5, 3, CellState::kMarked};
  }
  field.InitPlayfield();
  EXPECT_EQ(random.randomizeCalls(), 1);
  for (int column = 1; column <= 11; ++column) {
    for (int row = 1; row <= 17; ++row) {
      const Cell& cell = field.At(row, column);
      EXPECT_EQ(cell.column, column);
      EXPECT_EQ(cell.row, row);
      EXPECT_EQ(cell.state, CellState::kEmpty);
    }
  }
  // The grid is stored column after column.
  EXPECT_EQ(&field.At(1, 2), &field.cells[game::rules::MaxRows]);
  EXPECT_EQ(&field.At(2, 1), &field.cells[1]);
}

TEST(Playfield, ClearFieldTouchesOnlyTheFieldInUse) {
  GameSettings s = ModeSettings(PlayMode::kSmall);
  ScriptedRandom random;
  Playfield field(s, random);
  // Small uses 17 rows and 3 columns, so column 4 and row 18 are the first cells beyond the field
  // in use, though still inside the stored grid.
  const Cell outside{0, 0, 5, CellState::kOccupied};
  field.At(1, 4) = outside;
  field.At(18, 1) = outside;
  field.At(1, 1).state = CellState::kOccupied;
  field.ClearField();
  EXPECT_EQ(field.At(1, 1).state, CellState::kEmpty);
  EXPECT_EQ(field.At(1, 4), outside);
  EXPECT_EQ(field.At(18, 1), outside);
}

TEST(Playfield, IsBlockedAtTheEdgesAndOnEveryStone) {
  GameSettings s = ModeSettings(PlayMode::kNormal);
  ScriptedRandom random;
  Playfield field(s, random);
  field.ClearField();
  field.At(10, 3).state = CellState::kOccupied;
  field.At(11, 3).state = CellState::kMarked;
  struct Case {
    int row, column;
    bool blocked;
  };
  // Normal has 17 rows and 7 columns, so rows 0 and 18 and columns 0 and 8 are one step outside.
  // The corner cells are free, and a marked stone blocks just as an occupied one does.
  const Case cases[] = {
      {0, 3, true},  {18, 3, true},  {5, 0, true},   {5, 8, true},  {-1, -1, true},
      {1, 1, false}, {17, 7, false}, {17, 1, false}, {1, 7, false}, {10, 3, true},
      {11, 3, true}, {9, 3, false},  {12, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    EXPECT_EQ(field.IsBlocked(c.row, c.column), c.blocked);
  }
}

TEST(Playfield, GetCellAndGetStoneGiveCopies) {
  GameSettings s = ModeSettings(PlayMode::kNormal);
  ScriptedRandom random;
  Playfield field(s, random);
  field.ClearField();
  field.At(4, 2).colour = 6;
  field.At(4, 2).state = CellState::kOccupied;
  Cell copy = field.GetCell(4, 2);
  // A cell lists its column before its row, the reverse of the arguments of At and GetCell: row 4,
  // column 2 reads {2, 4, ...}.
  EXPECT_EQ(copy, (Cell{2, 4, 6, CellState::kOccupied}));
  copy.colour = 1;
  EXPECT_EQ(field.At(4, 2).colour, 6);
  // Outside the grid there is nothing to copy: an empty cell comes back, no fault.
  EXPECT_EQ(field.GetCell(0, 0).state, CellState::kEmpty);
  EXPECT_EQ(field.GetCell(99, 99).state, CellState::kEmpty);

  SetBlock(field, 4, 0, {1, 2, 3});
  EXPECT_EQ(field.GetStone(2), (Cell{4, 2, 2, CellState::kOccupied}));
  // Stone numbers outside the block give a default cell instead of reading past its stones.
  EXPECT_EQ(field.GetStone(0), Cell{});
  EXPECT_EQ(field.GetStone(7), Cell{});
}

TEST(Playfield, SpawnBlockEntersTheMiddleColumnOfEveryMode) {
  // The middle is (columns + 1) / 2: 3 columns give 2, 7 give 4 and 11 give 6.
  const int expectedColumn[] = {2, 4, 6};
  for (std::size_t mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(game::rules::ModeNames[mode]);
    GameSettings s = ModeSettings(game::rules::ModeAt(mode));
    // A draw is one less than the colour it gives, so 0, 1, 2 become colours 1, 2, 3.
    ScriptedRandom random{0, 1, 2};
    Playfield field(s, random);
    field.ClearField();
    // A flag left over from an earlier block must not survive the spawn.
    field.block.blocked = 1;
    field.SpawnBlock();
    ExpectBlockAt(field, 3, expectedColumn[mode], 0);
    EXPECT_EQ(field.block.blocked, 0);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(field.GetStone(i).state, CellState::kOccupied);
    }
    EXPECT_EQ(BlockColours(field, 3), (std::vector<int>{1, 2, 3}));
    // One colour draw per stone, from 0..colourCount-1; no special draw in a shipped mode.
    EXPECT_EQ(random.bounds(), std::vector<std::uint32_t>(3, s.colourCount));
  }
}

TEST(Playfield, ColourBlockWithSpecialStones) {
  GameSettings s = ModeSettings(PlayMode::kNormal);
  s.specialOdds = 4;
  // Per stone: the colour draw, then the special draw; 0 makes the stone special.
  ScriptedRandom random{5, 0, 2, 3, 0, 1};
  Playfield field(s, random);
  field.PlaceBlock();
  field.ColourBlock();
  // Stone 1 draws 5 and then 0, so the special colour replaces colour 6. Stone 2 draws 2 and then
  // 3 and keeps colour 3; stone 3 draws 0 and then 1 and keeps colour 1.
  EXPECT_EQ(BlockColours(field, 3), (std::vector<int>{game::rules::specialColour, 3, 1}));
  EXPECT_EQ(random.bounds(), (std::vector<std::uint32_t>{6, 4, 6, 4, 6, 4}));
}

TEST(Playfield, ColourBlockUsesEveryColourOfTheMode) {
  GameSettings s = ModeSettings(PlayMode::kLarge);
  // Large has seven colours, so draws run from 0 to 6; the two ends give colours 1 and 7.
  ScriptedRandom random{6, 0, 3};
  Playfield field(s, random);
  field.PlaceBlock();
  field.ColourBlock();
  EXPECT_EQ(BlockColours(field, 3), (std::vector<int>{7, 1, 4}));
}

TEST(Playfield, SpawnBlockIsBlockedByAStoneWhereItEnters) {
  struct Case {
    int row, column;
    bool blocked;
  };
  // The block enters with its stones in rows 1 to 3 of column 4, so a stone in any of those cells
  // blocks it, while row 4 or a neighbouring column does not.
  const Case cases[] = {
      {1, 4, true}, {2, 4, true}, {3, 4, true}, {4, 4, false}, {1, 3, false}, {1, 5, false},
  };
  GameSettings s = ModeSettings(PlayMode::kNormal);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stone at row " << c.row << " column " << c.column);
    ScriptedRandom random{0, 0, 0};
    Playfield field(s, random);
    field.ClearField();
    field.At(c.row, c.column).state = CellState::kOccupied;
    field.SpawnBlock();
    EXPECT_EQ(field.block.blocked, c.blocked ? 1 : 0);
    // The block is put in place even when it does not fit, so its position is valid in both
    // outcomes.
    ExpectBlockAt(field, 3, 4, 0);
  }
}

TEST(Playfield, FallStepStopsOnTheFloorAndOnStones) {
  GameSettings s = ModeSettings(PlayMode::kNormal);
  ScriptedRandom random;
  Playfield field(s, random);
  field.ClearField();
  SetBlock(field, 4, 0, {1, 2, 3});
  int steps = 0;
  // FallStep has no return value; the flag is what ends the loop.
  while (true) {
    field.FallStep();
    if (field.block.blocked) {
      break;
    }
    ++steps;
  }
  // The bottom stone starts in row 3, and 3 + 14 = 17 is the floor row. The step that finds the
  // floor sets the flag without moving the block, so it is not counted.
  EXPECT_EQ(steps, 14);
  ExpectBlockAt(field, 3, 4, 14);  // stones in rows 15..17
  // A further step on a block already at rest changes neither its position nor the flag.
  field.FallStep();
  EXPECT_EQ(field.block.blocked, 1);
  ExpectBlockAt(field, 3, 4, 14);

  // A stone in row 10 holds the block with its bottom stone in row 9.
  field.At(10, 4).state = CellState::kOccupied;
  // Row 6 puts the stones in rows 7 to 9, directly above the stone in row 10.
  SetBlock(field, 4, 6, {1, 2, 3});
  field.FallStep();
  EXPECT_EQ(field.block.blocked, 1);
  ExpectBlockAt(field, 3, 4, 6);
  // One row higher there is space for a single step. The flag is still 1 from the step before, so
  // this also shows that a successful fall clears it.
  SetBlock(field, 4, 5, {1, 2, 3});
  field.FallStep();
  EXPECT_EQ(field.block.blocked, 0);
  ExpectBlockAt(field, 3, 4, 6);
}

TEST(Playfield, SidewaysMovesAgainstWallsAndStones) {
  struct Case {
    const char* what;
    int column;
    int stoneRow, stoneColumn;  // 0: no stone
    bool right;
    bool blocked;
  };
  // The block stands in rows 6..8.
  const Case cases[] = {
      {"left from column 1", 1, 0, 0, false, true},
      {"left, free", 4, 0, 0, false, false},
      {"left onto its top stone's way", 4, 6, 3, false, true},
      {"left onto its middle stone's way", 4, 7, 3, false, true},
      {"left onto its bottom stone's way", 4, 8, 3, false, true},
      {"left, stone just below the block", 4, 9, 3, false, false},
      {"left, stone just above the block", 4, 5, 3, false, false},
      {"right from the last column", 7, 0, 0, true, true},
      {"right, free", 4, 0, 0, true, false},
      {"right onto its top stone's way", 4, 6, 5, true, true},
      {"right onto its bottom stone's way", 4, 8, 5, true, true},
      {"right, stone below the block", 4, 9, 5, true, false},
  };
  GameSettings s = ModeSettings(PlayMode::kNormal);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRandom random;
    Playfield field(s, random);
    field.ClearField();
    if (c.stoneRow != 0) {
      field.At(c.stoneRow, c.stoneColumn).state = CellState::kOccupied;
    }
    // Row 5 puts the stones in rows 6 to 8, so a stone in row 5 or 9 of the next column is not in
    // the way.
    SetBlock(field, c.column, 5, {1, 2, 3});
    // The flag starts at the opposite of the expected answer, so a move that forgot to write it
    // would fail in either case.
    field.block.blocked = c.blocked ? 0 : 1;
    if (c.right) {
      field.MoveRight();
    } else {
      field.MoveLeft();
    }
    EXPECT_EQ(field.block.blocked, c.blocked ? 1 : 0);
    // A blocked move leaves the column as it was; a free one changes it by exactly one.
    const int moved = c.blocked ? c.column : c.column + (c.right ? 1 : -1);
    ExpectBlockAt(field, 3, moved, 5);
  }
}

TEST(Playfield, CyclingColoursTurnsThemThroughTheBlock) {
  GameSettings s = ModeSettings(PlayMode::kNormal);
  ScriptedRandom random;
  Playfield field(s, random);
  SetBlock(field, 4, 2, {1, 2, 3});
  field.CycleColoursUp();
  // Cycling up takes the top colour to the bottom and shifts the others up by one. Only the
  // colours travel; the stones keep their places.
  EXPECT_EQ(BlockColours(field, 3), (std::vector<int>{2, 3, 1}));
  ExpectBlockAt(field, 3, 4, 2);
  // With the first, these make three turns of three stones, which brings back the starting order.
  field.CycleColoursUp();
  field.CycleColoursUp();
  EXPECT_EQ(BlockColours(field, 3), (std::vector<int>{1, 2, 3}));
  field.CycleColoursDown();
  EXPECT_EQ(BlockColours(field, 3), (std::vector<int>{3, 1, 2}));
  ExpectBlockAt(field, 3, 4, 2);

  // A longer block of a mode of one's own cycles all its stones.
  s.blockLength = 5;
  // The field was built before the length changed, so it has to read the length from the settings
  // at each call and not keep a copy.
  SetBlock(field, 4, 0, {1, 2, 3, 4, 5});
  field.CycleColoursDown();
  EXPECT_EQ(BlockColours(field, 5), (std::vector<int>{5, 1, 2, 3, 4}));
  field.CycleColoursUp();
  field.CycleColoursUp();
  // From 5 1 2 3 4 the first turn up gives 1 2 3 4 5 and the second 2 3 4 5 1.
  EXPECT_EQ(BlockColours(field, 5), (std::vector<int>{2, 3, 4, 5, 1}));
}

TEST(Playfield, LandBlockWritesTheStonesIntoTheField) {
  GameSettings s = ModeSettings(PlayMode::kNormal);
  ScriptedRandom random;
  Playfield field(s, random);
  SetBottomRows(field, s, {"1234567"});
  // Row 13 puts the stones in rows 14 to 16, resting on the filled floor row 17.
  SetBlock(field, 2, 13, {5, 6, 7});
  field.LandBlock();
  // The five strings are rows 13 to 17, so the colours 5, 6, 7 keep their order from top to
  // bottom.
  EXPECT_EQ(FieldRows(field, s, 5), (std::vector<std::string>{
                                        ".......",
                                        ".5.....",
                                        ".6.....",
                                        ".7.....",
                                        "1234567",
                                    }));
  EXPECT_TRUE(testing_support::PositionsIntact(field, s));
  EXPECT_EQ(field.At(14, 2).state, CellState::kOccupied);

  // A block that did not fit overwrites the cells where it entered.
  SetBottomRows(field, s, {});
  field.At(2, 4).colour = 1;
  field.At(2, 4).state = CellState::kOccupied;
  SetBlock(field, 4, 0, {3, 3, 3});
  field.LandBlock();
  // Index 1 is row 2, where the landed colour 3 has replaced the colour 1 set above.
  EXPECT_EQ(FieldRows(field, s, 0)[1], "...3...");
  EXPECT_TRUE(testing_support::PositionsIntact(field, s));
}

TEST(Playfield, FillStartRowsNothingForZero) {
  GameSettings s = ModeSettings(PlayMode::kLarge);
  ScriptedRandom random;  // a draw would throw
  Playfield field(s, random);
  field.ClearField();
  field.FillStartRows();
  for (const std::string& row : FieldRows(field, s)) {
    EXPECT_EQ(row, "...........");
  }
}

TEST(Playfield, FillStartRowsFillsTheBandWithoutRuns) {
  testing_support::FakeClock clock;
  // Three modes, fourteen heights and three seeds make 126 fields.
  for (std::size_t mode = 0; mode < 3; ++mode) {
    for (std::uint8_t startRows = 1; startRows <= 14; ++startRows) {
      for (std::uint64_t seed : {1u, 2u, 77u}) {
        SCOPED_TRACE(testing::Message() << game::rules::ModeNames[mode] << " startRows "
                                        << int{startRows} << " seed " << seed);
        GameSettings s = ModeSettings(game::rules::ModeAt(mode));
        s.startRows = startRows;
        platform::SeededRandom random(clock, seed);
        Playfield field(s, random);
        field.ClearField();
        field.FillStartRows();
        // This is the smallest row number of the band, its top edge: with 17 rows, 1 start row
        // gives 17 and 14 give 4.
        const int lowest = s.rows - startRows + 1;
        for (int row = 1; row <= s.rows; ++row) {
          for (int column = 1; column <= s.columns; ++column) {
            const Cell& cell = field.At(row, column);
            if (row < lowest) {
              ASSERT_EQ(cell.state, CellState::kEmpty) << row << "," << column;
            } else {
              ASSERT_EQ(cell.state, CellState::kOccupied) << row << "," << column;
              ASSERT_GE(cell.colour, 1);
              ASSERT_LE(cell.colour, s.colourCount);
            }
          }
        }
        // Random draws can form runs, so the filling has to clear them and draw again before it
        // returns; none of minRun or longer may remain.
        EXPECT_FALSE(testing_support::HasRun(field, s, s.minRun));
        EXPECT_TRUE(testing_support::PositionsIntact(field, s));
      }
    }
  }
}

TEST(Playfield, FillStartRowsMakesNoSpecialStones) {
  testing_support::FakeClock clock;
  GameSettings s = ModeSettings(PlayMode::kLarge);
  s.specialOdds = 1;  // every block stone would be special
  s.startRows = 10;
  platform::SeededRandom random(clock, 5);
  Playfield field(s, random);
  field.ClearField();
  field.FillStartRows();
  // Ten start rows in a field of 17 fill rows 8 to 17.
  for (int row = 8; row <= 17; ++row) {
    for (int column = 1; column <= 11; ++column) {
      EXPECT_NE(field.At(row, column).colour, game::rules::specialColour);
    }
  }
}

TEST(Playfield, FillStartRowsRefillsWhatARunTookAway) {
  // Small mode, two rows: the first draws make a run of three in the floor row.
  GameSettings s = ModeSettings(PlayMode::kSmall);
  s.startRows = 2;
  // Row 17: 1 1 1; row 16: 2 3 2. The run goes, row 16 drops, and row 16 is drawn anew: 4 4 3.
  ScriptedRandom random{0, 0, 0, 1, 2, 1, 3, 3, 2};
  Playfield field(s, random);
  field.ClearField();
  field.FillStartRows();
  // These are rows 15 to 17: the old row 16 now lies on the floor as 232, and the refill above it
  // is 443, from the draws 3, 3, 2.
  EXPECT_EQ(FieldRows(field, s, 3), (std::vector<std::string>{"...", "443", "232"}));
  // Two rows of three take six draws and the refill three more. All nine are used, so cells that
  // merely dropped were not drawn again.
  EXPECT_EQ(random.left(), 0u);
  EXPECT_TRUE(testing_support::PositionsIntact(field, s));
}

}  // namespace
