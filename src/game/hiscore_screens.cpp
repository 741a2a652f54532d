#include "game/hiscore_screens.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "game/rules/game_settings.h"
#include "platform/program_end.h"

namespace game {

namespace {

// Room for a full name, its "; " and six digits after the row number and its "; ".
constexpr std::size_t kRowBlanks = 23;

constexpr std::string_view kScoreLabel = "Score: ";
// The digits of the widest score, 2147483647: CurrentScore is never negative.
constexpr std::size_t kWidestScore = std::numeric_limits<std::int32_t>::digits10 + 1;

void LinesDown(Screen& screen, int count) {
  for (int i = 0; i < count; ++i) {
    screen.LineDown();
  }
}

// The row number in two characters, a blank before one digit.
std::string RowNumber(int b) {
  std::string number = b < 10 ? " " : "";
  number += std::to_string(b);
  return number;
}

}  // namespace

void ShowScore(Screen& screen, const halloffame::HiscoreTable& table) {
  screen.SetCursor(screen.ScorePos);
  std::string line = std::string(kScoreLabel) + std::to_string(table.CurrentScore) + " ";
  // Blanks as far as the widest score and its blank reach: a longer score of the last game
  // may still stand there.
  line.resize(std::max(line.size(), kScoreLabel.size() + kWidestScore + 1), ' ');
  screen.WriteText(line);
}

void ShowList(Screen& screen, const halloffame::HiscoreTable& table, rules::PlayMode mode) {
  screen.Clear();
  screen.SetCursor(screen.HomePos);
  screen.WriteText("Tolvo AllTime Hiscore List for Play Mode " +
                   std::string(rules::ModeNames.at(rules::ModeIndex(mode))) + ":");
  LinesDown(screen, 3);
  for (int b = 0; b < halloffame::kEntryCount; ++b) {
    const halloffame::HiscoreEntry& entry = table.entries[static_cast<std::size_t>(b)];
    std::string row = RowNumber(b);
    if (entry.Score == -1) {
      row += "; ---";
    } else {
      row += "; " + entry.Name() + "; " + std::to_string(entry.Score);
    }
    screen.WriteText(row);
    screen.LineDown();
  }
  LinesDown(screen, 3);
}

int EnterScore(Screen& screen, Keyboard& keyboard, halloffame::HiscoreTable& table,
               rules::PlayMode mode, bool* closed) {
  const int p = table.Insert();
  ShowList(screen, table, mode);
  LinesDown(screen, 2);
  screen.WriteText("Your final score is " + std::to_string(table.CurrentScore) + ".");
  LinesDown(screen, 2);
  screen.WriteText("This means that you made it into the hiscore list");
  screen.LineDown();
  screen.WriteText("at number " + std::to_string(p) + "!");
  LinesDown(screen, 2);
  screen.WriteText("Please enter your name; 15 letters max.");

  // The name goes into row p, after its number and "; ".
  screen.SetCursor(screen.HomePos);
  LinesDown(screen, 3 + p);
  for (int i = 0; i < 4; ++i) {
    screen.CursorRight();
  }
  screen.WriteText(std::string(kRowBlanks, ' '));

  screen.ShowCursor();
  keyboard.KeepCase = true;
  // Keys typed for the game, such as drops while the last block landed, are not the name.
  std::string text;
  try {
    keyboard.FlushKeys();
  } catch (const platform::ProgramEnd& end) {
    if (!end.closed || closed == nullptr) {
      throw;
    }
    *closed = true;
  }
  if (closed == nullptr || !*closed) {
    text = keyboard.ReadText(screen, closed);
  }
  halloffame::HiscoreEntry& entry = table.entries[static_cast<std::size_t>(p)];
  entry.SetName(text);
  keyboard.KeepCase = false;
  entry.Score = table.CurrentScore;
  screen.HideCursor();
  return p;
}

}  // namespace game
