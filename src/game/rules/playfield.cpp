/*
 * Keeps a grid of cells and one falling block, which stay apart until LandBlock copies the block's
 * stones into the grid. A round runs from SpawnBlock through the moves and FallStep until
 * block.blocked is set, then LandBlock, after which RemoveRuns can clear what has formed.
 * SpawnBlock, FallStep and the sideways moves report through block.blocked, so it must be read
 * before the next of them overwrites it. The settings are read in place at each call, so a changed
 * dimension takes effect at once.
 */
#include "game/rules/playfield.h"

#include <cassert>

namespace game::rules {

Playfield::Playfield(const GameSettings& settings, platform::RandomSource& random)
    : settings_(settings), random_(random) {}

void Playfield::InitPlayfield() {
  random_.Randomize();
  ClearField();
}

bool Playfield::InGrid(int row, int column) {
  return row >= 1 && row <= MaxRows && column >= 1 && column <= MaxColumns;
}

// The InGrid test guards the array should the settings name more rows or columns than the grid
// holds.
bool Playfield::InField(int row, int column) const {
  return row >= 1 && row <= settings_.rows && column >= 1 && column <= settings_.columns &&
         InGrid(row, column);
}

Cell& Playfield::At(int row, int column) {
  assert(InGrid(row, column));
  // Row 3 of column 2 is index MaxRows + 2. Outside the grid only the assert stands in the way, so
  // callers check first.
  return cells[static_cast<std::size_t>((column - 1) * MaxRows + (row - 1))];
}

const Cell& Playfield::At(int row, int column) const {
  assert(InGrid(row, column));
  return cells[static_cast<std::size_t>((column - 1) * MaxRows + (row - 1))];
}

// Colours stay as they were, and cells beyond the dimensions in use are not touched.
void Playfield::ClearField() {
  for (int column = 1; column <= settings_.columns && column <= MaxColumns; ++column) {
    for (int row = 1; row <= settings_.rows && row <= MaxRows; ++row) {
      Cell& cell = At(row, column);
      cell.column = static_cast<std::int16_t>(column);
      cell.row = static_cast<std::int16_t>(row);
      cell.state = CellState::kEmpty;
    }
  }
}

// Counting everything outside the field as blocked gives the moves their walls and floor without
// tests of their own.
bool Playfield::IsBlocked(int row, int column) const {
  if (!InField(row, column)) {
    return true;
  }
  return At(row, column).state != CellState::kEmpty;
}

Cell Playfield::GetCell(int row, int column) const {
  if (!InGrid(row, column)) {
    // The answer carries the position asked for, so it still draws in the right place.
    return Cell{static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), 0,
                CellState::kEmpty};
  }
  return At(row, column);
}

Cell Playfield::GetStone(int i) const {
  if (i < 1 || i > MaxBlockLength) {
    return Cell{};
  }
  return block.Stone(i);
}

std::uint8_t Playfield::RandomColour() {
  return static_cast<std::uint8_t>(random_.Random(settings_.colourCount) + 1);
}

void Playfield::PlaceBlock() {
  // The middle column, or the one right of the middle when the count is even: 7 columns give 4,
  // and so do 6. Row 0 puts stone 1 in row 1.
  block.column = static_cast<std::int16_t>(settings_.columns / 2 + 1);
  block.row = 0;
  for (int i = 1; i <= settings_.blockLength; ++i) {
    block.Stone(i).column = block.column;
    block.Stone(i).row = static_cast<std::int16_t>(i);
  }
}

void Playfield::ColourBlock() {
  for (int i = 1; i <= settings_.blockLength; ++i) {
    Cell& stone = block.Stone(i);
    stone.colour = RandomColour();
    // Odds of 0 switch special stones off, and testing that first keeps Random from being asked
    // for a range of 0.
    if (settings_.specialOdds != 0 && random_.Random(settings_.specialOdds) == 0) {
      stone.colour = specialColour;
    }
  }
}

void Playfield::SpawnBlock() {
  PlaceBlock();
  ColourBlock();
  block.blocked = 0;
  for (int i = 1; i <= settings_.blockLength; ++i) {
    Cell& stone = block.Stone(i);
    stone.state = CellState::kOccupied;
    // No early exit here: the remaining stones still need their state set. A blocked block stays
    // placed, and the caller decides what follows.
    if (IsBlocked(stone.row, stone.column)) {
      block.blocked = 1;
    }
  }
}

void Playfield::FallStep() {
  // The stones fill rows row + 1 to row + blockLength of one column, so only the cell under the
  // lowest matters. With length 3 and row 0 they stand in rows 1 to 3 and row 4 is tested.
  block.blocked = IsBlocked(block.row + settings_.blockLength + 1, block.column) ? 1 : 0;
  if (block.blocked) {
    return;
  }
  ++block.row;
  for (int i = 1; i <= settings_.blockLength; ++i) {
    ++block.Stone(i).row;
  }
}

void Playfield::MoveLeft() {
  block.blocked = 0;
  // Every stone is tested before anything moves, so a refused move leaves the block whole.
  for (int i = 1; i <= settings_.blockLength; ++i) {
    const Cell& stone = block.Stone(i);
    if (IsBlocked(stone.row, stone.column - 1)) {
      block.blocked = 1;
      return;
    }
  }
  --block.column;
  for (int i = 1; i <= settings_.blockLength; ++i) {
    --block.Stone(i).column;
  }
}

void Playfield::MoveRight() {
  block.blocked = 0;
  if (block.column == settings_.columns) {
    block.blocked = 1;
    return;
  }
  for (int i = 1; i <= settings_.blockLength; ++i) {
    const Cell& stone = block.Stone(i);
    if (IsBlocked(stone.row, stone.column + 1)) {
      block.blocked = 1;
      return;
    }
  }
  ++block.column;
  for (int i = 1; i <= settings_.blockLength; ++i) {
    ++block.Stone(i).column;
  }
}

// Only colours move, not positions: 1, 2, 3 from the top become 2, 3, 1.
void Playfield::CycleColoursUp() {
  const int length = settings_.blockLength;
  if (length < 1) {
    return;
  }
  const std::uint8_t top = block.Stone(1).colour;
  for (int i = 1; i <= length - 1; ++i) {
    block.Stone(i).colour = block.Stone(i + 1).colour;
  }
  block.Stone(length).colour = top;
}

void Playfield::CycleColoursDown() {
  const int length = settings_.blockLength;
  if (length < 1) {
    return;
  }
  const std::uint8_t bottom = block.Stone(length).colour;
  // Runs from the bottom up so that each colour is read before it is overwritten: 1, 2, 3 become
  // 3, 1, 2.
  for (int i = length; i >= 2; --i) {
    block.Stone(i).colour = block.Stone(i - 1).colour;
  }
  block.Stone(1).colour = bottom;
}

void Playfield::LandBlock() {
  for (int i = 1; i <= settings_.blockLength; ++i) {
    Cell stone = block.Stone(i);
    if (!InField(stone.row, stone.column)) {
      continue;  // never happens for a block moved by the operations above
    }
    stone.state = CellState::kOccupied;
    // The stone's own position goes along with it and equals that of the cell, so the cell's row
    // and column stay true.
    At(stone.row, stone.column) = stone;
  }
}

void Playfield::FillCell(int row, int column) {
  Cell& cell = At(row, column);
  cell.column = static_cast<std::int16_t>(column);
  cell.row = static_cast<std::int16_t>(row);
  cell.colour = RandomColour();
  cell.state = CellState::kOccupied;
}

void Playfield::FillStartRows() {
  const int rows = settings_.rows;
  const int columns = settings_.columns;
  if (settings_.startRows == 0) {
    return;
  }
  // With 18 rows and 5 start rows this is row 14, so rows 14 to 18 are filled. As many start rows
  // as rows, or more, fill the field from row 1.
  const int lowest = rows > settings_.startRows ? rows - settings_.startRows + 1 : 1;
  for (int row = rows; row >= lowest; --row) {
    for (int column = 1; column <= columns; ++column) {
      FillCell(row, column);
    }
  }
  // Removing runs lets stones fall and opens holes, and the new random stones may form runs again,
  // so this repeats until a pass removes nothing. Only empty cells are refilled; the stones that
  // remained keep their colours.
  while (RemoveRuns() != 0) {
    for (int row = rows; row >= lowest; --row) {
      for (int column = 1; column <= columns; ++column) {
        if (At(row, column).state == CellState::kEmpty) {
          FillCell(row, column);
        }
      }
    }
  }
}

}  // namespace game::rules
