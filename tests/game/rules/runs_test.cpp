/*
 * Tests how a pit finds runs of like stones, takes them out and lets the stones above drop. Pits
 * are written as text rows, top row first, with a digit for a colour, a dot for an empty cell and
 * a star for a special stone. The RemoveRuns tests compare the count returned and the pit left
 * after a call, mostly through tables fed to RunCycle. The ScanRun tests look at a single line
 * from a given start, where the marks stay visible because nothing is removed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/playfield.h"
#include "support/field_text.h"
#include "support/scripted_random.h"

namespace {

using game::rules::CellState;
using game::rules::GameSettings;
using game::rules::Playfield;
using game::rules::PlayMode;
using testing_support::FieldRows;
using testing_support::ModeSettings;
using testing_support::SetBottomRows;
using Rows = std::vector<std::string>;

struct RunCase {
  const char* what;
  Rows before;  // the bottom rows of a Normal pit
  int removed;
  // Its size also sets how many rows are compared, so it needs as many rows as the pit had before,
  // with empty rows written out.
  Rows after;  // the same rows after one cycle
};

// Each case gets a field of its own, so nothing carries over from the case before. The checks are
// EXPECTs, so a failing case does not keep the later ones from running.
void RunCycle(const RunCase& c, const GameSettings& s) {
  SCOPED_TRACE(c.what);
  testing_support::ScriptedRandom random;
  Playfield field(s, random);
  SetBottomRows(field, s, c.before);
  EXPECT_EQ(field.RemoveRuns(), c.removed);
  EXPECT_EQ(FieldRows(field, s, static_cast<int>(c.after.size())), c.after);
  EXPECT_TRUE(testing_support::PositionsIntact(field, s));
  // This goes through the cells of the whole field, not just the rows compared above, so a mark
  // left behind anywhere fails the case.
  for (const game::rules::Cell& cell : field.cells) {
    EXPECT_NE(cell.state, CellState::kMarked);
  }
}

// A stone drops one row for each stone removed beneath it in its column, not down to the nearest
// support. In the T case column 3 loses one stone, so the 7 drops one row and stays above two
// empty cells. With two runs in one column, the 5 has three stones removed below it and drops
// three rows, while the 4 has six and drops six. A stone shared by crossing runs adds one to the
// count: 3 + 3 - 1 = 5 for the plus.
TEST(RemoveRuns, OneCycleOfMarkingRemovalAndCollapse) {
  const RunCase cases[] = {
      {"three across the floor, the stones above drop",
       {".4.....", ".56....", "2223..."},
       3,
       {".......", ".4.....", ".563..."}},
      {"four in a column, the column above drops four rows",
       {"5......", "6......", "1......", "1......", "1......", "1......"},
       4,
       {".......", ".......", ".......", ".......", "5......", "6......"}},
      {"diagonal up to the right",
       {"..1....", ".12....", "123...."},
       3,
       {".......", "..2....", ".23...."}},
      {"diagonal up to the left",
       {"1......", "21.....", "321...."},
       3,
       {".......", "2......", "32....."}},
      {"a line of four goes whole", {"..3333."}, 4, {"......."}},
      {"a line of five goes whole", {"55555.."}, 5, {"......."}},
      {"a plus counts its middle once",
       {".4.....", "444....", ".4....."},
       5,
       {".......", ".......", "......."}},
      {"an X counts its middle once",
       {"6.6....", ".6.....", "6.6...."},
       5,
       {".......", ".......", "......."}},
      {"an L", {"2......", "2......", "222...."}, 5, {".......", ".......", "......."}},
      {"a T with stones on top",
       {"..7....", "333....", ".3.....", ".3....."},
       5,
       {".......", "..7....", ".......", "......."}},  // no stone falls into a gap
      {"two runs in one column fall in order",
       {"4......", "2......", "2......", "2......", "5......", "3......", "3......", "3......"},
       6,
       {".......", ".......", ".......", ".......", ".......", ".......", "4......", "5......"}},
      {"a run next to its own colour in another line",
       {"11.....", "2221..."},
       3,
       {".......", "11.1..."}},
  };
  const GameSettings s = ModeSettings(PlayMode::kNormal);
  for (const RunCase& c : cases) {
    RunCycle(c, s);
  }
}

TEST(RemoveRuns, NoRunLeavesThePitUntouched) {
  const Rows noRuns[] = {
      {"11.1..."},  // a gap
      {"1121..."},  // another colour in between
      {"1......", "2......", "1......"},
      {".1.....", "1......"},  // a run of two on a diagonal
      {"12.....", "21.....", "33....."},
      {"1212121", "3434343", "1212121", "3434343"},
  };
  const GameSettings s = ModeSettings(PlayMode::kNormal);
  for (const Rows& rows : noRuns) {
    SCOPED_TRACE(rows.back());
    testing_support::ScriptedRandom random;
    Playfield field(s, random);
    SetBottomRows(field, s, rows);
    // A copy by value, as RemoveRuns works on the field in place. Comparing all cells also covers
    // those above the rows that were set.
    const auto before = field.cells;
    EXPECT_EQ(field.RemoveRuns(), 0);
    EXPECT_EQ(field.cells, before);
  }
}

// One call is one cycle, and runs formed by the drop are left for the next call. Removing the
// three 2s of column 1 brings the 4 down three rows into 444, yet the first call returns 3; going
// on until nothing matched would give 6.
TEST(RemoveRuns, DroppedStonesWaitForTheNextCycle) {
  const GameSettings s = ModeSettings(PlayMode::kNormal);
  testing_support::ScriptedRandom random;
  Playfield field(s, random);
  // When the 2s go, the 4 on top of them comes to lie beside two 4s.
  SetBottomRows(field, s, {"4......", "2......", "2......", "244....", "354...."});
  EXPECT_EQ(field.RemoveRuns(), 3);
  EXPECT_EQ(FieldRows(field, s, 2), (Rows{"444....", "354...."}));
  EXPECT_EQ(field.RemoveRuns(), 3);
  EXPECT_EQ(FieldRows(field, s, 2), (Rows{".......", "354...."}));
  EXPECT_EQ(field.RemoveRuns(), 0);
}

TEST(RemoveRuns, HonoursTheRunLengthOfTheSettings) {
  GameSettings s = ModeSettings(PlayMode::kNormal);
  s.minRun = 4;
  const RunCase cases[] = {
      {"three are not enough", {"111...."}, 0, {"111...."}},
      {"four are", {"1111..."}, 4, {"......."}},
  };
  for (const RunCase& c : cases) {
    RunCycle(c, s);
  }
}

TEST(RemoveRuns, SpecialStonesMatchEveryColour) {
  GameSettings s = ModeSettings(PlayMode::kNormal);
  s.specialOdds = 5;
  // A special stone may serve two runs at once but does not join their colours. In 11*22 both 11*
  // and *22 have three stones and share the star, so 5 go. In ..1*22. the left side has just 1*,
  // two stones, so the 1 stays while *22 goes. In 1*2 neither side reaches three.
  const RunCase cases[] = {
      {"special first", {"*11...."}, 3, {"......."}},
      {"special last", {"11*...."}, 3, {"......."}},
      {"special in the middle", {"1*1...."}, 3, {"......."}},
      {"special between two colours", {"1*2...."}, 0, {"1*2...."}},
      {"special joins only the run it starts", {"..1*22."}, 3, {"..1...."}},
      {"three specials are a run", {"....***"}, 3, {"......."}},
      {"special at the right wall", {"....11*"}, 3, {"......."}},
      {"special between two runs", {"11*22.."}, 5, {"......."}},
      {"a row of specials takes the colour after it", {"...1***"}, 4, {"......."}},
      {"specials then a colour", {"**2...."}, 3, {"......."}},
      {"a special alone", {"......*"}, 0, {"......*"}},
      {"a special and one stone", {"....1*."}, 0, {"....1*."}},
      {"special in a column",
       {"3......", "*......", "3......"},
       3,
       {".......", ".......", "......."}},
      {"special on a diagonal",
       {"..2....", ".*.....", "2......"},
       3,
       {".......", ".......", "......."}},
  };
  for (const RunCase& c : cases) {
    RunCycle(c, s);
  }
}

TEST(ScanRun, MeasuresAndMarksInEachDirection) {
  // A 3 in the middle of a Large pit with a line of 3s in every direction.
  const GameSettings s = ModeSettings(PlayMode::kLarge);
  struct Case {
    int dc, dr;
  };
  // Row numbers grow downwards, so a dr of -1 points up. The list starts at the right and turns
  // anticlockwise.
  const Case directions[] = {{+1, 0}, {+1, -1}, {0, -1}, {-1, -1},
                             {-1, 0}, {-1, +1}, {0, +1}, {+1, +1}};
  for (const Case& d : directions) {
    for (int length : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "(" << d.dc << "," << d.dr << ") length " << length);
      testing_support::ScriptedRandom random;
      Playfield field(s, random);
      field.ClearField();
      // The longest line and its closing stone reach four cells from here, so columns 2 to 10 and
      // rows 5 to 13 must lie inside the pit.
      const int column = 6, row = 9;
      for (int i = 0; i < length; ++i) {
        game::rules::Cell& cell = field.At(row + i * d.dr, column + i * d.dc);
        cell.colour = 3;
        cell.state = CellState::kOccupied;
      }
      // A stone of another colour closes the line.
      game::rules::Cell& end = field.At(row + length * d.dr, column + length * d.dc);
      end.colour = 4;
      end.state = CellState::kOccupied;
      const bool marked = field.ScanRun(column, row, d.dc, d.dr, 3);
      // Marking is all or nothing: a line of two returns false and its stones must stay merely
      // occupied.
      EXPECT_EQ(marked, length >= 3);
      for (int i = 0; i < length; ++i) {
        EXPECT_EQ(field.At(row + i * d.dr, column + i * d.dc).state,
                  length >= 3 ? CellState::kMarked : CellState::kOccupied);
      }
      EXPECT_EQ(end.state, CellState::kOccupied);
      // The reverse direction from the start sees only the start stone.
      EXPECT_FALSE(field.ScanRun(column, row, -d.dc, -d.dr, 3));
    }
  }
}

// Crossing runs share a stone, so one already marked for the first run has to count for the second
// as well.
TEST(ScanRun, MarkedStonesStillCount) {
  const GameSettings s = ModeSettings(PlayMode::kNormal);
  testing_support::ScriptedRandom random;
  Playfield field(s, random);
  SetBottomRows(field, s, {"111...."});
  field.At(17, 2).state = CellState::kMarked;
  // ScanRun takes the column first and then the row, the reverse of At.
  EXPECT_TRUE(field.ScanRun(1, 17, 1, 0, 1));
  // The letter b stands for a marked stone of colour 1.
  EXPECT_EQ(FieldRows(field, s, 1), Rows{"bbb...."});
}

TEST(ScanRun, StopsAtTheEdgeOfTheFieldInUse) {
  // Small mode uses three columns; stones beyond them are never read.
  const GameSettings s = ModeSettings(PlayMode::kSmall);
  testing_support::ScriptedRandom random;
  Playfield field(s, random);
  SetBottomRows(field, s, {".11"});
  // This stone lies just past the right wall. Were it read, columns 2 to 4 would make a run of
  // three.
  field.At(17, 4).colour = 1;
  field.At(17, 4).state = CellState::kOccupied;
  EXPECT_FALSE(field.ScanRun(2, 17, 1, 0, 1));
  EXPECT_EQ(field.RemoveRuns(), 0);
  field.At(17, 1).colour = 1;  // the empty cell's colour does not count
  // Columns 1 to 3 now all hold colour 1, so a match on colour alone would remove three.
  EXPECT_EQ(field.RemoveRuns(), 0);
  EXPECT_EQ(FieldRows(field, s, 1), Rows{".11"});
}

}  // namespace
