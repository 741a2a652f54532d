#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace game::rules {

enum class PlayMode : std::uint8_t { kSmall = 0, kNormal = 1, kLarge = 2 };

// A mode's place in the tables kept per mode: its name, its row, its hiscore table.
[[nodiscard]] constexpr std::size_t ModeIndex(PlayMode mode) {
  return static_cast<std::size_t>(mode);
}
// The mode at `index` of those tables; a number past them is no mode, as SelectMode sees.
[[nodiscard]] constexpr PlayMode ModeAt(std::size_t index) {
  return static_cast<PlayMode>(index);
}

inline constexpr std::array<std::string_view, 3> ModeNames = {"Small", "Normal", "Large"};

// The pit and stone characteristics of one play mode.
struct ModeRow {
  std::uint8_t rows;
  std::uint8_t columns;
  std::uint8_t blockLength;
  std::uint8_t minRun;
  std::uint8_t specialOdds;
  std::uint8_t colourCount;
};

inline constexpr std::array<ModeRow, 3> ModeTable = {{
    {17, 3, 3, 3, 0, 4},   // Small
    {17, 7, 3, 3, 0, 6},   // Normal
    {17, 11, 3, 3, 0, 7},  // Large
}};

// The colour a special stone carries; in runs it matches every colour.
inline constexpr std::uint8_t specialColour = 0;

// The most the playfield holds.
inline constexpr int MaxRows = 18;
inline constexpr int MaxColumns = 11;
inline constexpr int MaxBlockLength = 6;

// The current settings and options. The first six fields mirror a ModeTable row.
struct GameSettings {
  std::uint8_t rows = 0;
  std::uint8_t columns = 0;
  std::uint8_t blockLength = 0;
  std::uint8_t minRun = 0;
  std::uint8_t specialOdds = 0;
  std::uint8_t colourCount = 0;
  PlayMode mode = PlayMode::kSmall;
  std::uint8_t soundOn = 0;
  std::uint8_t startRows = 0;

  // Start-up values: Normal mode, sound on, an empty pit.
  void InitSettings();
  // Switches to mode m with its ModeTable row; options stay. A value past the table is ignored.
  void SelectMode(PlayMode m);

  // The menu's option steps. Each answers whether the setting changed; none wraps.
  bool LowerStartRows();
  bool RaiseStartRows();
  bool LowerMode();
  bool RaiseMode();
  // The largest startRows of the current mode: it leaves room for a new block at the top.
  [[nodiscard]] std::uint8_t MaxStartRows() const;
};

}  // namespace game::rules
