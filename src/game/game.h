#pragma once

#include <cstdint>

#include "game/keyboard.h"
#include "game/menu.h"
#include "game/rules/game_settings.h"
#include "game/rules/interval_timer.h"
#include "game/rules/playfield.h"
#include "game/screen.h"
#include "halloffame/hiscore.h"
#include "music/tune_set.h"
#include "pictures/picture.h"
#include "platform/platform.h"

namespace game {

// The key set of the main menu: the four cursor keys, space, Enter and Esc.
inline constexpr const char* kMenuKeys = "\x0e\x0f\x10\x11 \r\x1b";

// How fast the game goes: the fall of the block and the pause after each removal cycle.
struct Speed {
  rules::Hundredths interval;
  rules::Hundredths secondInterval;
  friend bool operator==(const Speed&, const Speed&) = default;
};

// The speed after `blocksLanded` blocks: faster with every block up to the 400th, then 0 and 0.
[[nodiscard]] Speed SpeedAfter(std::uint16_t blocksLanded);

// The game program: every record it has, made once in the start-up order and kept to the end.
class Game {
 public:
  // The whole start-up: settings, playfield, keyboard, screen (graphics), pictures with the
  // title, hall of fame, tunes and the timer, in that order.
  explicit Game(platform::Platform& platform);

  // The title wait, then the menu until Exit Game or Esc; the screen goes back to text mode.
  void MainMenu();
  // One whole game, from the countdown to the hall of fame, or until Esc.
  void PlayGame();
  // "Get ready;" and the three seconds before the first block.
  void Countdown();
  // The removal cycles after a landing: each removed stone scores its cycle's number.
  void RemovalCycles();
  // The current mode's table of the hall of fame.
  [[nodiscard]] halloffame::HiscoreTable& CurrentTable() {
    return tables[rules::ModeIndex(settings.mode)];
  }

  // The records in the start-up order; the flags between them are the steps that have no
  // record of their own, done when the members before them are made.
  platform::Platform& platform;
  rules::GameSettings settings;
  rules::Playfield playfield;
  const bool coreStarted;  // InitSettings, InitPlayfield
  Keyboard keyboard;
  pictures::GamePictures pictures;
  Screen screen;               // starts graphics
  const bool resourcesLoaded;  // the pictures, with the title shown
  halloffame::HiscoreTables tables;
  halloffame::HiscoreFile hiscoreFile;  // made when missing
  const bool hiscoresLoaded;
  music::TuneSet tunes;
  const bool tunesLoaded;
  rules::IntervalTimer timer;
  Menu menu;

  std::uint16_t blocksDropped = 0;  // in the game in progress

 private:
  bool StartCore();
  bool LoadPictures();
  bool LoadHiscores();
  bool LoadTunes();
  void ShowHallOfFame();
  void ChangeMode();
};

// The game over a platform; answers the exit status.
[[nodiscard]] int RunTolvo(platform::Platform& platform);

}  // namespace game
