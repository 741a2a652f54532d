#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/playfield.h"

namespace testing_support {

// Settings initialised and switched to `mode`.
core::GameSettings ModeSettings(std::uint8_t mode);

// Fields written as text, one string a row, top to bottom: '.' is an empty cell, '1'..'7' a
// stone of that colour, '*' a special stone. Marked stones read back as 'a' (special) and
// 'b'..'h' (colours 1..7).

// Empties the field and writes `bottomRows` into its lowest rows (the last string is the floor).
void SetBottomRows(core::Playfield& field, const core::GameSettings& settings,
                   const std::vector<std::string>& bottomRows);

// The lowest `count` rows of the field, or all of them when count is 0.
std::vector<std::string> FieldRows(const core::Playfield& field, const core::GameSettings& settings,
                                   int count = 0);

// Whether every cell of the field in use holds its own column and row.
bool PositionsIntact(const core::Playfield& field, const core::GameSettings& settings);

// Whether some minLength cells in a straight line hold stones of one colour (no wildcards).
bool HasRun(const core::Playfield& field, const core::GameSettings& settings, int minLength);

}  // namespace testing_support
