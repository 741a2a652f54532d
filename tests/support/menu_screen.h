#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/menu.h"
#include "game/rules/game_settings.h"
#include "game/screen.h"
#include "game/screen_rig.h"
#include "platform/framebuffer.h"
#include "support/field_text.h"

namespace testing_support {

// Draws the menu screen as the game shows it: a clean screen, the pit and the field, the menu
// and the frame around its item.
inline void DrawMenuScreen(game::Screen& s, game::Menu& menu) {
  s.Clear();
  s.DrawPit();
  s.DrawField();
  menu.DrawMenu();
  menu.ShowHighlight();
}

// The menu screen as the game draws it for these settings, this field and this item.
inline platform::Framebuffer MenuScreen(const game::rules::GameSettings& settings, int menuIndex,
                                        const std::vector<std::string>& bottomRows = {}) {
  game::fixtures::ScreenRig r(settings.mode);
  r.settings = settings;
  if (!bottomRows.empty()) {
    SetBottomRows(r.field, r.settings, bottomRows);
  }
  game::Menu menu(r.screen, r.settings);
  menu.menuIndex = static_cast<std::int8_t>(menuIndex);
  DrawMenuScreen(r.screen, menu);
  return r.frame();
}

}  // namespace testing_support
