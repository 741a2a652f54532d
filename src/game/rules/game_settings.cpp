/*
 * Keeps the game's options within their limits. SelectMode copies a table row into the fields, and
 * the step methods change one option at a time, refusing at either end.
 */
#include "game/rules/game_settings.h"

namespace game::rules {

void GameSettings::InitSettings() {
  SelectMode(PlayMode::kNormal);
  startRows = 0;
  soundOn = 1;
}

void GameSettings::SelectMode(PlayMode m) {
  // Checked before anything is written, so a refused mode leaves the settings whole.
  if (ModeIndex(m) >= ModeTable.size()) {
    return;
  }
  const ModeRow& row = ModeTable[ModeIndex(m)];
  mode = m;
  rows = row.rows;
  columns = row.columns;
  blockLength = row.blockLength;
  minRun = row.minRun;
  specialOdds = row.specialOdds;
  colourCount = row.colourCount;
}

std::uint8_t GameSettings::MaxStartRows() const {
  // With 17 rows and blocks of 3 this gives 14; the test prevents a negative difference from
  // wrapping.
  return rows > blockLength ? static_cast<std::uint8_t>(rows - blockLength) : 0;
}

bool GameSettings::LowerStartRows() {
  if (startRows == 0) {
    return false;
  }
  --startRows;
  return true;
}

bool GameSettings::RaiseStartRows() {
  if (startRows >= MaxStartRows()) {
    return false;
  }
  ++startRows;
  return true;
}

bool GameSettings::LowerMode() {
  if (mode == PlayMode::kSmall) {
    return false;
  }
  SelectMode(ModeAt(ModeIndex(mode) - 1));
  return true;
}

bool GameSettings::RaiseMode() {
  if (ModeIndex(mode) >= ModeTable.size() - 1) {
    return false;
  }
  SelectMode(ModeAt(ModeIndex(mode) + 1));
  return true;
}

}  // namespace game::rules
