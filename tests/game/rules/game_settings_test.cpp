/*
 * Checks that selecting a mode copies its table row into the settings, that stepping through modes
 * and start rows stops at the limits, and that start-up restores the defaults. The first test pins
 * the table to literal numbers; the others compare the settings with that table through one shared
 * helper, so they rely on the first for the numbers themselves.
 */
#include "game/rules/game_settings.h"

#include <gtest/gtest.h>

namespace {

using game::rules::GameSettings;
using game::rules::ModeTable;
using game::rules::PlayMode;

void ExpectModeRow(const GameSettings& s, PlayMode mode) {
  const game::rules::ModeRow& row = ModeTable[game::rules::ModeIndex(mode)];
  EXPECT_EQ(s.mode, mode);
  EXPECT_EQ(s.rows, row.rows);
  EXPECT_EQ(s.columns, row.columns);
  EXPECT_EQ(s.blockLength, row.blockLength);
  EXPECT_EQ(s.minRun, row.minRun);
  EXPECT_EQ(s.specialOdds, row.specialOdds);
  EXPECT_EQ(s.colourCount, row.colourCount);
}

TEST(GameSettings, TheModeTableAndNames) {
  struct Row {
    const char* name;
    int rows, columns, blockLength, minRun, specialOdds, colourCount;
  };
  const Row expected[] = {
      {"Small", 17, 3, 3, 3, 0, 4},
      {"Normal", 17, 7, 3, 3, 0, 6},
      {"Large", 17, 11, 3, 3, 0, 7},
  };
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    const Row& e = expected[m];
    const game::rules::ModeRow& row = ModeTable[static_cast<std::size_t>(m)];
    EXPECT_EQ(game::rules::ModeNames[static_cast<std::size_t>(m)], e.name);
    EXPECT_EQ(row.rows, e.rows);
    EXPECT_EQ(row.columns, e.columns);
    EXPECT_EQ(row.blockLength, e.blockLength);
    EXPECT_EQ(row.minRun, e.minRun);
    EXPECT_EQ(row.specialOdds, e.specialOdds);
    EXPECT_EQ(row.colourCount, e.colourCount);
  }
}

TEST(GameSettings, StartUpIsNormalWithSoundAndNoStartRows) {
  GameSettings s;
  // Every setting is moved off its default first, so the checks below pass only if InitSettings
  // resets it.
  s.soundOn = 0;
  s.startRows = 9;
  s.SelectMode(PlayMode::kLarge);
  s.InitSettings();
  ExpectModeRow(s, PlayMode::kNormal);
  EXPECT_EQ(s.soundOn, 1);
  EXPECT_EQ(s.startRows, 0);
}

TEST(GameSettings, SelectModeCopiesTheRowAndKeepsTheOptions) {
  GameSettings s;
  s.InitSettings();
  s.soundOn = 0;
  s.startRows = 14;
  for (PlayMode m : {PlayMode::kSmall, PlayMode::kLarge, PlayMode::kNormal, PlayMode::kSmall}) {
    SCOPED_TRACE(game::rules::ModeIndex(m));
    s.SelectMode(m);
    ExpectModeRow(s, m);
    EXPECT_EQ(s.soundOn, 0);
    EXPECT_EQ(s.startRows, 14);
  }
  // Valid indexes are 0 to 2. Index 3 changes nothing, so the row of Small, the last mode of the
  // loop, is still there.
  s.SelectMode(game::rules::ModeAt(3));  // no such mode
  ExpectModeRow(s, PlayMode::kSmall);
}

TEST(GameSettings, ModeStepsStopAtBothEnds) {
  GameSettings s;
  s.InitSettings();
  // Start-up is Normal, the middle mode, so one step down reaches Small; the next returns false
  // and leaves the settings alone.
  EXPECT_TRUE(s.LowerMode());
  ExpectModeRow(s, PlayMode::kSmall);
  EXPECT_FALSE(s.LowerMode());
  ExpectModeRow(s, PlayMode::kSmall);
  EXPECT_TRUE(s.RaiseMode());
  EXPECT_TRUE(s.RaiseMode());
  ExpectModeRow(s, PlayMode::kLarge);
  EXPECT_FALSE(s.RaiseMode());
  ExpectModeRow(s, PlayMode::kLarge);
}

TEST(GameSettings, StartRowsStayWithinZeroAndFourteenInEveryMode) {
  for (PlayMode m : {PlayMode::kSmall, PlayMode::kNormal, PlayMode::kLarge}) {
    SCOPED_TRACE(game::rules::ModeIndex(m));
    GameSettings s;
    s.InitSettings();
    s.SelectMode(m);
    EXPECT_FALSE(s.LowerStartRows());
    EXPECT_EQ(s.startRows, 0);
    // Fourteen raises lead from 0 to 14; the fifteenth is refused and the value stays at 14.
    for (int i = 1; i <= 14; ++i) {
      EXPECT_TRUE(s.RaiseStartRows());
      EXPECT_EQ(s.startRows, i);
    }
    EXPECT_FALSE(s.RaiseStartRows());
    EXPECT_EQ(s.startRows, 14);
    EXPECT_TRUE(s.LowerStartRows());
    EXPECT_EQ(s.startRows, 13);
  }
}

}  // namespace
