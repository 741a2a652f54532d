#pragma once

#include <cstdint>
#include <string>

#include "game/rules/game_settings.h"
#include "game/screen.h"

namespace game {

// The main menu's items, by index.
inline constexpr int kPlayItem = 0;
inline constexpr int kStartRowsItem = 1;
inline constexpr int kSoundItem = 2;
inline constexpr int kModeItem = 3;
inline constexpr int kHallOfFameItem = 4;
inline constexpr int kInstructionsItem = 5;
inline constexpr int kExitItem = 6;

// The credit line above the menu.
inline constexpr const char* kCreditLine = "Tolvo (c) The Tolvo Team";

// The three option lines as written, glyphs 127 and 128 around each text.
[[nodiscard]] std::string SoundLine(std::uint8_t soundOn);
[[nodiscard]] std::string StartRowsLine(std::uint8_t startRows);
[[nodiscard]] std::string ModeLine(rules::PlayMode mode);

// The main menu beside the pit: what it shows, and the frame around the current item.
struct Menu {
  Menu(Screen& s, const rules::GameSettings& g) : screen(s), settings(g) {}

  // Every text of the menu: the option lines, the actions, the credit and the help lines.
  void DrawMenu();
  // The start-rows, sound and mode lines; each covers whatever its longer forms left.
  void DrawOptionLines();
  // The frame around item menuIndex.
  void ShowHighlight();
  // The menu screen, on a screen the caller has cleared: the pit, the field and the menu with
  // its frame.
  void DrawMenuScreen();

  std::int8_t menuIndex = 0;  // the current item, 0..6

  Screen& screen;
  const rules::GameSettings& settings;

 private:
  void WriteAt(int item, const std::string& text);
};

}  // namespace game
