// Run search, removal and collapse.
#include <array>

#include "game/rules/playfield.h"

namespace game::rules {

namespace {

struct Direction {
  int dc;
  int dr;
};

// Rows count downward, so dr = -1 is up.
constexpr std::array<Direction, 8> kDirections = {{
    {+1, 0},   // right
    {+1, -1},  // up and right
    {0, -1},   // up
    {-1, -1},  // up and left
    {-1, 0},   // left
    {-1, +1},  // down and left
    {0, +1},   // down
    {+1, +1},  // down and right
}};

}  // namespace

bool Playfield::ScanRun(int column, int row, int dc, int dr, std::uint8_t c) {
  // A special stone takes the colour of the first non-special stone ahead of it.
  if (c == specialColour) {
    int col = column + dc;
    int r = row + dr;
    while (InField(r, col) && At(r, col).colour == specialColour) {
      col += dc;
      r += dr;
    }
    if (InField(r, col)) {
      c = At(r, col).colour;
    }
  }

  int count = 1;
  int col = column + dc;
  int r = row + dr;
  while (InField(r, col)) {
    const Cell& cell = At(r, col);
    if (cell.state == CellState::kEmpty || (cell.colour != c && cell.colour != specialColour)) {
      break;
    }
    ++count;
    col += dc;
    r += dr;
  }
  if (count < settings_.minRun) {
    return false;
  }

  col = column;
  r = row;
  for (int i = 0; i < count; ++i) {
    At(r, col).state = CellState::kMarked;
    col += dc;
    r += dr;
  }
  return true;
}

std::uint16_t Playfield::RemoveRuns() {
  const int rows = settings_.rows;
  const int columns = settings_.columns;

  bool found = false;
  for (int column = 1; column <= columns; ++column) {
    for (int row = 1; row <= rows; ++row) {
      const Cell& cell = At(row, column);
      if (cell.state == CellState::kEmpty) {
        continue;
      }
      const std::uint8_t c = cell.colour;
      for (const Direction& d : kDirections) {
        found = ScanRun(column, row, d.dc, d.dr, c) || found;
      }
    }
  }
  if (!found) {
    return 0;
  }

  // From the top down, so the stones that drop onto a removed place are never marked.
  std::uint16_t n = 0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (At(row, column).state != CellState::kMarked) {
        continue;
      }
      ++n;
      for (int r = row; r >= 2; --r) {
        Cell& below = At(r, column);
        const Cell& above = At(r - 1, column);
        below.colour = above.colour;
        below.state = above.state;
      }
      At(1, column).state = CellState::kEmpty;
    }
  }
  return n;
}

}  // namespace game::rules
