#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/playfield.h"

namespace testing_support {

// Settings initialised and switched to `mode`.
game::rules::GameSettings ModeSettings(game::rules::PlayMode mode);

// Fields written as text, one string a row, top to bottom: '.' is an empty cell, '1'..'7' a
// stone of that colour, '*' a special stone. Marked stones read back as 'a' (special) and
// 'b'..'h' (colours 1..7).

// Empties the field and writes `bottomRows` into its lowest rows (the last string is the floor).
void SetBottomRows(game::rules::Playfield& field, const game::rules::GameSettings& settings,
                   const std::vector<std::string>& bottomRows);

// The lowest `count` rows of the field, or all of them when count is 0.
std::vector<std::string> FieldRows(const game::rules::Playfield& field,
                                   const game::rules::GameSettings& settings, int count = 0);

// Whether every cell of the field in use holds its own column and row.
bool PositionsIntact(const game::rules::Playfield& field,
                     const game::rules::GameSettings& settings);

// Whether some minLength cells in a straight line hold stones of one colour (no wildcards).
bool HasRun(const game::rules::Playfield& field, const game::rules::GameSettings& settings,
            int minLength);

}  // namespace testing_support
