/*
 * Composes the menu's texts from the current settings and writes them at the screen's fixed
 * positions. The settings are only read here, so after a change the caller has to redraw the
 * option lines. New text goes over the old without clearing, which is why the line builders pad
 * their shorter forms.
 */
#include "game/menu.h"

namespace game {

namespace {

// The glyphs that open and close an option line.
constexpr char kOpen = static_cast<char>(127);
constexpr char kClose = static_cast<char>(128);

}  // namespace

std::string SoundLine(std::uint8_t soundOn) {
  // Only 1 counts as on; "On" has an extra blank to match the length of "Off".
  return std::string{kOpen} + (soundOn == 1 ? " Sound is On  " : " Sound is Off ") + kClose;
}

std::string StartRowsLine(std::uint8_t startRows) {
  const std::string n = std::to_string(startRows);
  // The singular moves its spare blank to the front; the last blank covers the second digit of
  // a number that has just lost it.
  if (startRows == 1) {
    return std::string{" "} + kOpen + " Start with " + n + " Full Row" + " " + kClose + " ";
  }
  return std::string{kOpen} + " Start with " + n + " Full Row" + "s" + " " + kClose + " ";
}

std::string ModeLine(rules::PlayMode mode) {
  // A value outside the table is shown as Normal, which keeps the lookup below within ModeNames.
  if (rules::ModeIndex(mode) >= rules::ModeNames.size()) {
    mode = rules::PlayMode::kNormal;
  }
  std::string line = std::string{kOpen} + " Play in " +
                     std::string(rules::ModeNames[rules::ModeIndex(mode)]) + " Mode ";
  if (mode != rules::PlayMode::kNormal) {
    line += " ";  // as long as "Normal"
  }
  return line + kClose;
}

void Menu::WriteAt(int item, const std::string& text) {
  screen.SetCursor(screen.MenuPos[static_cast<std::size_t>(item)]);
  screen.WriteText(text);
}

void Menu::DrawOptionLines() {
  WriteAt(kSoundItem, SoundLine(settings.soundOn));
  WriteAt(kStartRowsItem, StartRowsLine(settings.startRows));
  WriteAt(kModeItem, ModeLine(settings.mode));
}

void Menu::DrawMenu() {
  DrawOptionLines();
  WriteAt(kPlayItem, "Play New Game");
  WriteAt(kHallOfFameItem, "Show Hall of Fame");
  WriteAt(kExitItem, "Exit Game");
  WriteAt(kInstructionsItem, "Game Instructions");
  screen.SetCursor(screen.CreditPos);
  screen.WriteText(kCreditLine);
  screen.SetCursor(screen.BottomPos);
  screen.WriteText("(Esc) during game will abort game.");
  // The help lines are written from the bottom up; two steps leave one empty line between them.
  screen.LineUp();
  screen.LineUp();
  screen.WriteText("Any other key will unlock the pause mode again.");
  screen.LineUp();
  screen.LineUp();
  screen.WriteText("When playing, type (P) to pause the game.");
}

void Menu::ShowHighlight() {
  screen.HighlightItem(menuIndex);
}

void Menu::DrawMenuScreen() {
  screen.DrawPit();
  screen.DrawField();
  // The menu goes on after the pit and the field, and the frame last, around text already in
  // place.
  DrawMenu();
  ShowHighlight();
}

}  // namespace game
