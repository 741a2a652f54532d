/*
 * Writes playfields from rows of text and reads them back, so that a test can compare a field as
 * strings. Rows and columns count from 1 in the field, while the strings and their characters
 * count from 0. The size comes from the settings passed in, which must therefore be the ones the
 * field is used with. Writing makes only empty and occupied cells; marked stones appear only when
 * reading.
 */
#include "support/field_text.h"

#include <stdexcept>

namespace testing_support {

using game::rules::Cell;
using game::rules::GameSettings;
using game::rules::Playfield;

GameSettings ModeSettings(game::rules::PlayMode mode) {
  GameSettings s;
  s.InitSettings();
  s.SelectMode(mode);
  return s;
}

void SetBottomRows(Playfield& field, const GameSettings& settings,
                   const std::vector<std::string>& bottomRows) {
  field.ClearField();
  // With 20 rows and 3 strings first is 18, so the last string lands on row 20. An empty list
  // leaves just the cleared field.
  const int first = settings.rows - static_cast<int>(bottomRows.size()) + 1;
  if (first < 1) {
    throw std::invalid_argument("more rows than the field has");
  }
  for (int i = 0; i < static_cast<int>(bottomRows.size()); ++i) {
    const std::string& text = bottomRows[static_cast<std::size_t>(i)];
    // Rows are checked one by one as they are written, so a throw here leaves the field cleared
    // and the rows above this one filled in.
    if (static_cast<int>(text.size()) != settings.columns) {
      throw std::invalid_argument("row width differs from the field's: " + text);
    }
    for (int column = 1; column <= settings.columns; ++column) {
      const char ch = text[static_cast<std::size_t>(column - 1)];
      Cell& cell = field.At(first + i, column);
      if (ch == '.') {
        // The colour is left as it is, because the readers below look at the state before the
        // colour.
        cell.state = game::rules::CellState::kEmpty;
      } else if (ch == '*') {
        cell.colour = game::rules::specialColour;
        cell.state = game::rules::CellState::kOccupied;
      } else if (ch >= '1' && ch <= '7') {
        cell.colour = static_cast<std::uint8_t>(ch - '0');
        cell.state = game::rules::CellState::kOccupied;
      } else {
        throw std::invalid_argument(std::string("unknown cell character ") + ch);
      }
    }
  }
}

std::vector<std::string> FieldRows(const Playfield& field, const GameSettings& settings,
                                   int count) {
  // A count above settings.rows would start below row 1, so callers must stay within the field's
  // height.
  const int first = count == 0 ? 1 : settings.rows - count + 1;
  std::vector<std::string> out;
  for (int row = first; row <= settings.rows; ++row) {
    std::string text;
    for (int column = 1; column <= settings.columns; ++column) {
      const Cell& cell = field.At(row, column);
      switch (cell.state) {
        case game::rules::CellState::kEmpty:
          text += '.';
          break;
        case game::rules::CellState::kOccupied:
          text += cell.colour == game::rules::specialColour ? '*'
                                                            : static_cast<char>('0' + cell.colour);
          break;
        default:
          // Any state but empty and occupied reads as marked and still shows its colour: colour 3
          // gives 'd'.
          text += static_cast<char>('a' + cell.colour);
          break;
      }
    }
    out.push_back(text);
  }
  return out;
}

bool PositionsIntact(const Playfield& field, const GameSettings& settings) {
  for (int column = 1; column <= settings.columns; ++column) {
    for (int row = 1; row <= settings.rows; ++row) {
      const Cell& cell = field.At(row, column);
      if (cell.column != column || cell.row != row) {
        return false;
      }
    }
  }
  return true;
}

bool HasRun(const Playfield& field, const GameSettings& settings, int minLength) {
  // Each pair is a column step and a row step, so {1, -1} runs right and up. The opposite
  // directions are not needed, as every cell is tried as a start.
  const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  auto stone = [&](int row, int column) -> int {
    if (row < 1 || row > settings.rows || column < 1 || column > settings.columns) {
      // No stone's colour is negative, so the border and empty cells both end a run.
      return -1;
    }
    const Cell& cell = field.At(row, column);
    return cell.state == game::rules::CellState::kEmpty ? -1 : cell.colour;
  };
  for (int column = 1; column <= settings.columns; ++column) {
    for (int row = 1; row <= settings.rows; ++row) {
      const int c = stone(row, column);
      if (c < 0) {
        continue;
      }
      for (const auto& d : dirs) {
        int length = 1;
        // The length so far is also the offset of the next cell: from row 5, column 2 along {1,
        // -1} it looks at (4, 3), then (3, 4).
        while (length < minLength && stone(row + d[1] * length, column + d[0] * length) == c) {
          ++length;
        }
        if (length >= minLength) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace testing_support
