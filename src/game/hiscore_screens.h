#pragma once

#include <cstdint>

#include "game/keyboard.h"
#include "game/rules/game_settings.h"
#include "game/screen.h"
#include "halloffame/hiscore.h"

namespace game {

// "Score: N " at ScorePos, with blanks after it as far as the widest score reaches.
void ShowScore(Screen& screen, const halloffame::HiscoreTable& table);
// Clears the screen and lists the table's sixteen rows under its title; the cursor ends three
// lines below the last row.
void ShowList(Screen& screen, const halloffame::HiscoreTable& table, rules::PlayMode mode);
// Inserts CurrentScore, shows the list and the messages, and takes the player's name into the
// new row; keys typed before the entry waits for the name are dropped. Answers the new entry's
// place. Only for a table that Qualifies, as for Insert. With `closed`, a close of the window
// ends the name as Enter would and sets *closed (see ReadText).
int EnterScore(Screen& screen, Keyboard& keyboard, halloffame::HiscoreTable& table,
               rules::PlayMode mode, bool* closed = nullptr);

}  // namespace game
