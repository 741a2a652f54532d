#pragma once

#include <array>
#include <cstdint>

#include "game/rules/game_settings.h"
#include "platform/random.h"

namespace game::rules {

enum class CellState : std::uint8_t { kEmpty = 0, kOccupied = 1, kMarked = 2 };

// One position of the pit, or one stone of the block. `column` and `row` always hold the
// cell's own position: the screen places the cell's picture from them.
struct Cell {
  std::int16_t column = 0;
  std::int16_t row = 0;
  std::uint8_t colour = 0;
  CellState state = CellState::kEmpty;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// The falling block: stone i (1 = top) stands in column `column`, row `row` + i.
struct Block {
  std::int16_t column = 0;
  std::int16_t row = 0;
  std::uint8_t blocked = 0;
  std::array<Cell, MaxBlockLength> stones{};  // stones[i - 1] is stone i

  [[nodiscard]] Cell& Stone(int i) { return stones[static_cast<std::size_t>(i - 1)]; }
  [[nodiscard]] const Cell& Stone(int i) const { return stones[static_cast<std::size_t>(i - 1)]; }
};

// The pit, 1-based by column and row with row 1 at the top, and the block falling into it.
// The dimensions in use come from the settings.
class Playfield {
 public:
  Playfield(const GameSettings& settings, platform::RandomSource& random);

  // Stored column after column: all cells of column 1 from the top down, then column 2, ...
  std::array<Cell, MaxColumns * MaxRows> cells{};
  Block block;

  // Seeds the random numbers from the clock, then empties the field.
  void InitPlayfield();
  void ClearField();

  // True outside the field in use and on every cell that is not empty.
  [[nodiscard]] bool IsBlocked(int row, int column) const;
  // A copy of the cell; an empty cell for a position outside the grid.
  [[nodiscard]] Cell GetCell(int row, int column) const;
  // A copy of stone i of the block, 1 <= i <= blockLength.
  [[nodiscard]] Cell GetStone(int i) const;
  // The cell itself, for a position inside the grid.
  [[nodiscard]] Cell& At(int row, int column);
  [[nodiscard]] const Cell& At(int row, int column) const;

  void PlaceBlock();
  void ColourBlock();
  void SpawnBlock();
  void FallStep();
  void MoveLeft();
  void MoveRight();
  void CycleColoursUp();
  void CycleColoursDown();
  void LandBlock();

  // Fills the bottom startRows rows with random stones that form no run.
  void FillStartRows();

  // One cycle of run removal: marks every line of minRun or more equal stones, removes the
  // marked stones and lets the stones above them fall. Returns the number removed.
  [[nodiscard]] std::uint16_t RemoveRuns();
  // Measures the line from the start cell in direction (dc, dr) for colour c and marks it when
  // it is at least minRun long. Answers whether it marked.
  [[nodiscard]] bool ScanRun(int column, int row, int dc, int dr, std::uint8_t c);

 private:
  [[nodiscard]] static bool InGrid(int row, int column);
  [[nodiscard]] bool InField(int row, int column) const;
  [[nodiscard]] std::uint8_t RandomColour();
  void FillCell(int row, int column);

  const GameSettings& settings_;
  platform::RandomSource& random_;
};

}  // namespace game::rules
