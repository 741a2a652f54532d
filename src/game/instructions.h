#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "game/keyboard.h"
#include "game/menu.h"
#include "game/screen.h"

namespace game {

// One line of an instruction page, with the empty lines that come before it.
struct PageLine {
  int emptyLinesBefore;
  std::string_view text;
};

inline constexpr int kInstructionPages = 6;
// The widest line a page holds, in characters.
inline constexpr std::size_t kMaxPageLineLength = 53;

// The six pages, top to bottom; the last line of each is its prompt.
[[nodiscard]] const std::array<std::vector<PageLine>, kInstructionPages>& InstructionPages();

// Shows the six pages, each until a key is pressed, then rebuilds the menu screen.
void ShowInstructions(Screen& screen, Keyboard& keyboard, Menu& menu);

}  // namespace game
