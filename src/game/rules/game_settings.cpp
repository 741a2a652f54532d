#include "game/rules/game_settings.h"

namespace game::rules {

void GameSettings::InitSettings() {
  SelectMode(Normal);
  startRows = 0;
  soundOn = 1;
}

void GameSettings::SelectMode(std::uint8_t m) {
  if (m >= ModeTable.size()) {
    return;
  }
  const ModeRow& row = ModeTable[m];
  mode = m;
  rows = row.rows;
  columns = row.columns;
  blockLength = row.blockLength;
  minRun = row.minRun;
  specialOdds = row.specialOdds;
  colourCount = row.colourCount;
}

std::uint8_t GameSettings::MaxStartRows() const {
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
  if (mode == 0) {
    return false;
  }
  SelectMode(static_cast<std::uint8_t>(mode - 1));
  return true;
}

bool GameSettings::RaiseMode() {
  if (mode >= ModeTable.size() - 1) {
    return false;
  }
  SelectMode(static_cast<std::uint8_t>(mode + 1));
  return true;
}

}  // namespace game::rules
