/*
 * Runs the block game from start-up to exit: the constructor builds and loads everything, MainMenu
 * acts on the keys, and PlayGame plays one game and returns to the menu loop. Settings, playfield,
 * screen, timer and score tables are shared members, so the mode chosen in the menu decides which
 * table the next game scores in. One timer serves the title wait, the countdown and the fall, so
 * its interval is set anew for each of these. In play a block is spawned, steered or dropped,
 * landed and followed by removal cycles, and the speed is worked out again from the blocks dropped
 * so far.
 */
#include "game/game.h"

#include <chrono>
#include <string>

#include "game/hiscore_screens.h"
#include "game/instructions.h"
#include "game/resources.h"

namespace game {

namespace {

// The title stays up more than this before the menu comes.
constexpr rules::Hundredths kTitleTime = std::chrono::seconds{7};
// The countdown's step.
constexpr rules::Hundredths kCountdownStep = std::chrono::seconds{1};

}  // namespace

Speed SpeedAfter(std::uint16_t blocksLanded) {
  // Past 400 blocks both stay where 400 left them.
  const std::uint16_t b = blocksLanded <= 400 ? blocksLanded : std::uint16_t{400};
  // Both divisions drop the remainder, so the first time shrinks every 8 blocks and the second
  // every 16: 100 blocks give 50 - 12 = 38 and 25 - 6 = 19 hundredths. At 400 both reach 0;
  // without the cap, 408 blocks would give -1.
  return {rules::Hundredths{50 - b / 8}, rules::Hundredths{25 - b / 16}};
}

// Members are initialised in the order the class declares them, whatever the order here, so a new
// member must be declared after those it uses. The loading functions return a constant true just
// so that they can stand as initialisers between two members.
Game::Game(platform::Platform& p)
    : platform(p),
      playfield(settings, p.random),
      coreStarted(StartCore()),
      keyboard(p.keyboard),
      screen(p.graphics, p.random, pictures, settings, playfield),
      resourcesLoaded(LoadPictures()),
      hiscoreFile(p, tables),
      hiscoresLoaded(LoadHiscores()),
      tunes(p.speaker, p.random, settings.soundOn),
      tunesLoaded(LoadTunes()),
      timer(p.clock),
      menu(screen, settings) {
  timer.Restart();
}

bool Game::StartCore() {
  settings.InitSettings();
  playfield.InitPlayfield();
  return true;
}

bool Game::LoadPictures() {
  LoadResources(platform, screen, pictures);
  return true;
}

bool Game::LoadHiscores() {
  hiscoreFile.Load();
  return true;
}

bool Game::LoadTunes() {
  tunes.LoadTuneSet(platform);
  return true;
}

void Game::MainMenu() {
  menu.menuIndex = 0;
  timer.interval = kTitleTime;
  timer.WaitElapsed();
  screen.Clear();
  playfield.ClearField();
  menu.DrawMenuScreen();

  bool quitRequested = false;
  while (!quitRequested) {
    keyboard.KeepCase = false;
    // Keys left over from a game or a list are dropped, so they cannot pick a menu item.
    keyboard.FlushKeys();
    const KeyCode key = keyboard.ReadKeyFrom(kMenuKeys);
    switch (key) {
      case ' ':
      case kEnter:
        switch (menu.menuIndex) {
          case kPlayItem:
            PlayGame();
            break;
          case kHallOfFameItem:
            ShowHallOfFame();
            break;
          case kInstructionsItem:
            ShowInstructions(screen, keyboard, menu);
            break;
          case kExitItem:
            quitRequested = true;
            break;
          default:
            break;
        }
        break;
      case kCursorDown:
        if (menu.menuIndex < kExitItem) {
          // The old item is unhighlighted before the index moves, since afterwards its number is
          // gone. The selection stops at the first and last items and does not wrap.
          screen.UnhighlightItem(menu.menuIndex);
          ++menu.menuIndex;
          menu.ShowHighlight();
        }
        break;
      case kCursorUp:
        if (menu.menuIndex > kPlayItem) {
          screen.UnhighlightItem(menu.menuIndex);
          --menu.menuIndex;
          menu.ShowHighlight();
        }
        break;
      case kCursorLeft:
        if (menu.menuIndex == kStartRowsItem) {
          settings.LowerStartRows();
        } else if (menu.menuIndex == kSoundItem) {
          settings.soundOn = 0;
        } else if (menu.menuIndex == kModeItem && settings.LowerMode()) {
          ChangeMode();
        }
        menu.DrawOptionLines();
        break;
      case kCursorRight:
        if (menu.menuIndex == kStartRowsItem) {
          settings.RaiseStartRows();
        } else if (menu.menuIndex == kSoundItem) {
          settings.soundOn = 1;
        } else if (menu.menuIndex == kModeItem && settings.RaiseMode()) {
          ChangeMode();
        }
        menu.DrawOptionLines();
        break;
      case kEsc:
        quitRequested = true;
        break;
      default:
        break;
    }
  }
  screen.LeaveGraphics();
}

void Game::ChangeMode() {
  // The mode is already selected; the pit takes its new width.
  playfield.ClearField();
  screen.Clear();
  menu.DrawMenuScreen();
}

void Game::ShowHallOfFame() {
  ShowList(screen, CurrentTable(), settings.mode);
  screen.WriteText("Press any key to return to main menu . . .");
  keyboard.WaitKey();
  keyboard.ReadKeyCode();
  screen.Clear();
  menu.DrawMenuScreen();
}

void Game::Countdown() {
  timer.interval = kCountdownStep;
  screen.SetCursor(screen.BottomPos);
  for (int i = 0; i < 10; ++i) {
    screen.LineUp();
  }
  screen.WriteText("Get ready;");
  screen.LineDown();
  screen.LineDown();
  timer.Restart();
  for (int n = 3; n >= 1; --n) {
    timer.WaitElapsed();
    tunes.PlayRandomTune();
    screen.WriteText("Game starts in T minus " + std::to_string(n) + " second" +
                     (n != 1 ? "s" : "") + " . . . ");
  }
  timer.WaitElapsed();
  // The 30 blanks bring this to 38 characters, enough to cover "Game starts in T minus 1 second .
  // . . ". The later runs of 8 and 10 blanks wipe "GAME ON!" and "Get ready;" in the same way.
  screen.WriteText("GAME ON!" + std::string(30, ' '));
  tunes.PlayRandomTune();
  timer.Restart();
  timer.WaitElapsed();
  screen.WriteText(std::string(8, ' '));
  screen.LineUp();
  screen.LineUp();
  screen.WriteText(std::string(10, ' '));
}

// Later cycles of one landing are worth more: 3 stones, then 4, then none score 3 x 1 + 4 x 2 =
// 11. The pass that removes nothing adds 0 and ends the loop.
void Game::RemovalCycles() {
  halloffame::HiscoreTable& table = CurrentTable();
  std::int32_t cycle = 1;
  std::uint16_t n = 0;
  do {
    n = playfield.RemoveRuns();
    table.CurrentScore += static_cast<std::int32_t>(n) * cycle;
    ++cycle;
    if (n != 0) {
      timer.WaitSecondInterval();
      tunes.PlayRandomTune();
      screen.DrawField();
    }
  } while (n != 0);
}

void Game::PlayGame() {
  playfield.ClearField();
  playfield.FillStartRows();
  screen.DrawField();
  screen.UnhighlightItem(menu.menuIndex);
  Countdown();

  halloffame::HiscoreTable& table = CurrentTable();
  table.CurrentScore = 0;
  blocksDropped = 0;
  const Speed start = SpeedAfter(blocksDropped);
  // Set after Countdown, which leaves its own one-second step in the timer.
  timer.interval = start.interval;
  timer.secondInterval = start.secondInterval;
  bool over = false;

  while (!over) {
    playfield.SpawnBlock();
    // A block that does not fit where it enters ends the game: the key loop is skipped, but the
    // block is still drawn, landed and counted, without removal cycles.
    over = playfield.block.blocked != 0;
    screen.DrawBlock();
    ShowScore(screen, table);
    bool landed = false;
    timer.Restart();

    while (!landed && !over) {
      if (keyboard.KeyWaiting()) {
        switch (keyboard.ReadKeyCode()) {
          case kCursorUp:
            playfield.CycleColoursUp();
            screen.DrawBlock();
            break;
          case kCursorDown:
            playfield.CycleColoursDown();
            screen.DrawBlock();
            break;
          case kCursorLeft:
            screen.EraseBlock();
            playfield.MoveLeft();
            screen.DrawBlock();
            break;
          case kCursorRight:
            screen.EraseBlock();
            playfield.MoveRight();
            screen.DrawBlock();
            break;
          case ' ':
            // The block takes at least one step before the test, and setting landed afterwards
            // keeps the timer check below from making it fall once more.
            do {
              screen.EraseBlock();
              playfield.FallStep();
              screen.DrawBlock();
            } while (playfield.block.blocked != 1);
            landed = true;
            break;
          case 'p':
            screen.Pause(keyboard);
            menu.DrawMenu();
            screen.DrawPit();
            screen.DrawField();
            screen.DrawBlock();
            // The fall interval starts afresh, so time spent in the pause does not push the block
            // down at once.
            timer.Restart();
            ShowScore(screen, table);
            break;
          case kEsc:
            // Abandoned: the block is not landed and nothing more is scored or entered.
            menu.ShowHighlight();
            screen.EraseBlock();
            return;
          default:
            break;
        }
      }
      // Moves and colour changes do not restart the timer, so steering cannot hold a block up.
      if (timer.Elapsed() && !landed) {
        screen.EraseBlock();
        playfield.FallStep();
        screen.DrawBlock();
        if (playfield.block.blocked == 1) {
          landed = true;
        }
      }
    }

    // A block that did not fit is written where it entered, too.
    playfield.LandBlock();
    // The new speed is set before the removal cycles, so their pauses already use it.
    ++blocksDropped;
    const Speed speed = SpeedAfter(blocksDropped);
    timer.interval = speed.interval;
    timer.secondInterval = speed.secondInterval;
    if (!over) {
      RemovalCycles();
    }
  }

  if (table.Qualifies()) {
    // A close of the window in the name entry keeps the name typed so far.
    bool closed = false;
    const int p = EnterScore(screen, keyboard, table, settings.mode, &closed);
    screen.Clear();
    screen.DrawPit();
    screen.DrawField();
    menu.DrawMenu();
    hiscoreFile.SaveEntry(rules::ModeIndex(settings.mode),
                          table.entries[static_cast<std::size_t>(p)]);
    // The halt comes after SaveEntry, or the entry just made would not reach the file.
    if (closed) {
      platform::HaltClosed();
    }
  }
  menu.ShowHighlight();
}

int RunTolvo(platform::Platform& platform) {
  return platform::RunProgram(platform, [&] {
    // The game is built inside the callback, so start-up and loading also run under RunProgram.
    Game game(platform);
    game.MainMenu();
    return 0;
  });
}

}  // namespace game
