// The whole game through the headless runner, with key scripts: start-up, the menu and its
// sub-screens, games to the end or abandoned, the countdown and the pause. Steps of a game that
// need a prepared field run on the game's own records, in process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/hiscore_screens.h"
#include "game/instructions.h"
#include "game_rig.h"
#include "halloffame/hiscore.h"
#include "support/field_text.h"
#include "support/memory_files.h"
#include "support/menu_screen.h"
#include "support/name_entry.h"
#include "support/same_screen.h"

namespace game::rig {
namespace {

using testing_support::MenuScreen;
using testing_support::SameScreen;

// Where the countdown's lines stand, which its blanks leave marked.
bool InCountdownLines(int x, int y) {
  return x < 40 * 12 &&
         ((y >= kGetReadyY && y < kGetReadyY + 12) || (y >= kCountdownY && y < kCountdownY + 12));
}

// The number of pixels that differ outside the places `skip` names.
template <typename Skip>
int PixelsDiffering(const Framebuffer& a, const Framebuffer& b, Skip skip) {
  int differ = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (!skip(x, y) && a.At(x, y) != b.At(x, y)) {
        ++differ;
      }
    }
  }
  return differ;
}

rules::GameSettings Settings(rules::PlayMode mode, std::uint8_t startRows, std::uint8_t soundOn) {
  rules::GameSettings s = testing_support::ModeSettings(mode);
  s.startRows = startRows;
  s.soundOn = soundOn;
  return s;
}

// The menu drops keys typed ahead, so its keys come one at a time: each after the program has
// come to wait for it.
std::string MenuKeys(const std::string& names) {
  std::string script;
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find(' ', start);
    if (end == std::string::npos) {
      end = names.size();
    }
    script += "key " + names.substr(start, end - start) + "\nsync\n";
    start = end + 1;
  }
  return script;
}

// The 960 bytes of a file of empty tables.
std::vector<std::uint8_t> EmptyHiscoreFile() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 48; ++i) {
    bytes.insert(bytes.end(), 16, 0);
    bytes.insert(bytes.end(), 4, 0xFF);
  }
  return bytes;
}

TEST(GameStart, MakesTheHiscoreFileShowsTheMenuAndEscEndsWithStatus0) {
  GameDir g;
  // Enter typed during the title is dropped before the menu reads its first key.
  const GameRun run = g.Run("key enter\nsync\nshot menu\nkey esc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(g.File(halloffame::kHiscoreFileName), EmptyHiscoreFile());
  EXPECT_TRUE(run.Tunes().empty()) << "no game was played";
  EXPECT_TRUE(
      SameScreen(g.Shot("menu"), MenuScreen(Settings(rules::PlayMode::kNormal, 0, 1), kPlayItem)));
}

TEST(GameStart, TheTitleStaysMoreThanSevenSeconds) {
  // The first shot after 7.0 s still shows the title; the menu comes after 7.01 s.
  GameDir g;
  const GameRun run = g.Run("wait 6990\nshot title\nsync\nshot menu\nkey esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(SameScreen(g.Shot("title"), g.Shot("menu")));
  EXPECT_TRUE(
      SameScreen(g.Shot("menu"), MenuScreen(Settings(rules::PlayMode::kNormal, 0, 1), kPlayItem)));
}

TEST(GameStart, AHiscoreFileThatCannotBeReadStopsTheGameAndStaysAsItWas) {
  GameDir g;
  g.dir.Write(halloffame::kHiscoreFileName, std::string(100, 'x'));
  const GameRun run = g.Run("sync\nkey esc\n");
  EXPECT_EQ(run.status, 100);
  EXPECT_NE(run.err.find("Runtime error 100"), std::string::npos) << run.err;
  EXPECT_EQ(g.dir.Read(halloffame::kHiscoreFileName), std::string(100, 'x'));
}

TEST(GameMenu, MovesTheFrameWithoutWrappingAndIgnoresEnterOnTheOptionLines) {
  GameDir g;
  const GameRun run = g.Run("sync\n" + MenuKeys("up") + "shot top\n" + MenuKeys("down enter") +
                            "shot rows\n" + MenuKeys("down enter") + "shot sound\n" +
                            MenuKeys("down space") + "shot mode\n" + MenuKeys("down down down") +
                            "shot exit\n" + MenuKeys("down") + "shot still_exit\nkey enter\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const rules::GameSettings s = Settings(rules::PlayMode::kNormal, 0, 1);
  EXPECT_TRUE(SameScreen(g.Shot("top"), MenuScreen(s, kPlayItem)));
  EXPECT_TRUE(SameScreen(g.Shot("rows"), MenuScreen(s, kStartRowsItem)));
  EXPECT_TRUE(SameScreen(g.Shot("sound"), MenuScreen(s, kSoundItem)));
  EXPECT_TRUE(SameScreen(g.Shot("mode"), MenuScreen(s, kModeItem)));
  EXPECT_TRUE(SameScreen(g.Shot("exit"), MenuScreen(s, kExitItem)));
  EXPECT_TRUE(SameScreen(g.Shot("still_exit"), MenuScreen(s, kExitItem)));
}

TEST(GameMenu, OptionKeysChangeTheOptionLinesWithinTheirBounds) {
  struct Case {
    const char* keys;  // from the first item
    rules::GameSettings settings;
    int item;
  };
  const Case cases[] = {
      {"down right right", Settings(rules::PlayMode::kNormal, 2, 1), kStartRowsItem},
      {"down left", Settings(rules::PlayMode::kNormal, 0, 1), kStartRowsItem},
      {"down down left", Settings(rules::PlayMode::kNormal, 0, 0), kSoundItem},
      {"down down left left", Settings(rules::PlayMode::kNormal, 0, 0), kSoundItem},
      {"down down left right", Settings(rules::PlayMode::kNormal, 0, 1), kSoundItem},
      {"down down down right", Settings(rules::PlayMode::kLarge, 0, 1), kModeItem},
      {"down down down right right", Settings(rules::PlayMode::kLarge, 0, 1), kModeItem},
      {"down down down left left", Settings(rules::PlayMode::kSmall, 0, 1), kModeItem},
      {"down down down down left right", Settings(rules::PlayMode::kNormal, 0, 1), kHallOfFameItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    GameDir g;
    const GameRun run = g.Run("sync\n" + MenuKeys(c.keys) + "shot after\nkey esc\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(SameScreen(g.Shot("after"), MenuScreen(c.settings, c.item)));
  }
  // Fifteen rights on the start rows: the fifteenth is refused.
  GameDir g;
  std::string script = "sync\n" + MenuKeys("down");
  for (int i = 0; i < 15; ++i) {
    script += MenuKeys("right");
  }
  const GameRun run = g.Run(script + "shot after\nkey esc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SameScreen(g.Shot("after"),
                         MenuScreen(Settings(rules::PlayMode::kNormal, 14, 1), kStartRowsItem)));
}

TEST(GameMenu, AModeChangeEmptiesThePitButKeepsStartRowsAndSound) {
  GameDir g;
  // Two start rows and the sound off; a game begun and abandoned leaves stones in the pit;
  // then Small mode.
  const GameRun run =
      g.Run("sync\n" + MenuKeys("down right right down left up up") +
            "key enter\nwait 6000\nkey esc\nsync\nshot abandoned\n" +
            MenuKeys("down down down left") + "shot small\n" + MenuKeys("up up up") +
            "key enter\nwait 3000\nshot small_game\nkey esc\nsync\nkey esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Tunes().empty()) << "the sound was off";

  // The stones of the last game's start rows stay in the pit; the pit above them is empty.
  const auto pitRows = [](int firstRow, int lastRow) {
    return [=](int x, int y) { return !(x < 290 && y >= 20 * firstRow - 20 && y < 20 * lastRow); };
  };
  const Framebuffer abandoned = g.Shot("abandoned");
  const Framebuffer emptyNormal = MenuScreen(Settings(rules::PlayMode::kNormal, 2, 0), kPlayItem);
  EXPECT_EQ(PixelsDiffering(abandoned, emptyNormal, pitRows(1, 15)), 0);
  EXPECT_GT(PixelsDiffering(abandoned, emptyNormal, pitRows(16, 17)), 0);

  EXPECT_TRUE(
      SameScreen(g.Shot("small"), MenuScreen(Settings(rules::PlayMode::kSmall, 2, 0), kModeItem)));
  // The next game fills the two bottom rows of the narrow pit.
  const Framebuffer game = g.Shot("small_game");
  const Framebuffer emptySmall = MenuScreen(Settings(rules::PlayMode::kSmall, 2, 0), kModeItem);
  EXPECT_EQ(PixelsDiffering(game, emptySmall, pitRows(1, 15)), 0);
  EXPECT_GT(PixelsDiffering(game, emptySmall, pitRows(16, 17)), 0);
}

TEST(GameMenu, TheHallOfFameListWaitsForAKeyAndTheMenuComesBack) {
  GameDir g;
  const GameRun run = g.Run("sync\n" + MenuKeys("down down down down space") +
                            "shot list\nkey esc\nsync\nshot menu\nkey esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Framebuffer list = g.Shot("list");
  const std::string title = "Tolvo AllTime Hiscore List for Play Mode Normal:";
  EXPECT_EQ(TextAt(list, 0, 0, title.size()), title);
  EXPECT_EQ(TextAt(list, 0, 36, 6), " 0; --");
  const std::string prompt = "Press any key to return to main menu . . .";
  EXPECT_EQ(TextAt(list, 0, 264, prompt.size()), prompt);
  EXPECT_TRUE(SameScreen(g.Shot("menu"),
                         MenuScreen(Settings(rules::PlayMode::kNormal, 0, 1), kHallOfFameItem)));
}

TEST(GameMenu, EveryInstructionPageIsShownAndTheMenuIsRebuiltAfterTheLast) {
  GameDir g;
  std::string script = "sync\n" + MenuKeys("down down down down down") + "key enter\n";
  for (int page = 1; page <= kInstructionPages; ++page) {
    script += "sync\nshot page" + std::to_string(page) + "\nkey esc\n";
  }
  const GameRun run = g.Run(script + "sync\nshot menu\nkey esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  for (int page = 1; page <= kInstructionPages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const std::vector<PageLine>& lines = InstructionPages()[static_cast<std::size_t>(page - 1)];
    const Framebuffer shot = g.Shot("page" + std::to_string(page));
    // The title, at the top (page 1 starts a line down), and the prompt, the last line.
    const PageLine& first = lines.front();
    EXPECT_EQ(TextAt(shot, 0, 12 * first.emptyLinesBefore, first.text.size()), first.text);
    int y = 0;
    for (const PageLine& line : lines) {
      y += 12 * line.emptyLinesBefore;
      if (&line == &lines.back()) {
        EXPECT_EQ(TextAt(shot, 0, y, line.text.size()), line.text);
      }
      y += 12;
    }
  }
  EXPECT_TRUE(SameScreen(g.Shot("menu"),
                         MenuScreen(Settings(rules::PlayMode::kNormal, 0, 1), kInstructionsItem)));
}

// The score in "Your final score is N." on the name-entry screen.
int FinalScoreShown(const Framebuffer& frame) {
  const std::string prefix = "Your final score is ";
  const std::string text = TextAt(frame, 0, 288, 40);
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  return std::stoi(text.substr(prefix.size()));
}

// The file of empty tables but for the Normal table's entry 0.
std::vector<std::uint8_t> FileWithNormalBest(const std::string& name, int score) {
  std::vector<std::uint8_t> bytes = EmptyHiscoreFile();
  // Record 16 is entry 0 of the Normal table.
  const std::size_t at = 16 * 20;
  bytes[at] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + at + 1);
  for (int i = 0; i < 4; ++i) {
    bytes[at + 16 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(score) >> (8 * i));
  }
  return bytes;
}

TEST(GamePlay, AGamePlayedToTheEndEntersTheHallOfFameAndWritesTheFile) {
  GameDir g;
  // Blocks fall on their own until the pit is full; the name is typed into the list.
  const GameRun run =
      g.Run("sync\nkey enter\nsync\nshot entry\ntype Alice\nkey enter\nsync\nshot menu\nkey esc\n");
  ASSERT_EQ(run.status, 0) << run.err;

  const Framebuffer entry = g.Shot("entry");
  const int score = FinalScoreShown(entry);
  EXPECT_EQ(TextAt(entry, 0, 324, 12), "at number 0!");
  // The list as it stands once the name is taken: "Alice" in row 0.
  EXPECT_EQ(g.File(halloffame::kHiscoreFileName), FileWithNormalBest("Alice", score));

  // Back at the menu, the final field stays and the frame is around "Play New Game".
  const Framebuffer menu = g.Shot("menu");
  EXPECT_FALSE(SameScreen(menu, MenuScreen(Settings(rules::PlayMode::kNormal, 0, 1), kPlayItem)));
  EXPECT_TRUE(SameScreen(run.screen, menu)) << "the screen as the game left graphics";
}

TEST(GamePlay, KeysTypedForTheGameDoNotReachTheName) {
  GameDir g;
  // More spaces than the game has blocks, typed with the Enter that starts it, and a letter:
  // each space drops a block, and what is left when the pit is full still waits as the name
  // entry starts.
  std::string typedAhead = "key enter";
  for (int i = 0; i < 10; ++i) {
    typedAhead += " space";
  }
  const GameRun run = g.Run("sync\n" + typedAhead +
                            " x\nsync\nshot entry\ntype Ann Bee\nkey enter\nsync\nkey esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Framebuffer entry = g.Shot("entry");
  EXPECT_EQ(TextAt(entry, 48, 36, 23), std::string(23, ' ')) << "the row is blank for the name";
  EXPECT_EQ(g.File(halloffame::kHiscoreFileName),
            FileWithNormalBest("Ann Bee", FinalScoreShown(entry)));
}

TEST(GamePlay, EscDuringAGameLeavesWithoutANameEntry) {
  GameDir g;
  // The table is empty, so any score would enter it.
  const GameRun run = g.Run("sync\nkey enter\nwait 8000\nkey esc\nsync\nshot menu\nkey esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(g.File(halloffame::kHiscoreFileName), EmptyHiscoreFile());
  const Framebuffer menu = g.Shot("menu");
  EXPECT_NE(TextAt(menu, 0, 288, 10), "Your final") << "no name entry";
  // The frame is back around "Play New Game" and the falling block is erased: the pit shows
  // only empty cells. The score line and the countdown's blanks stay.
  EXPECT_EQ(TextAt(menu, 300, 50, 9), "Score: 0 ");
  EXPECT_EQ(PixelsDiffering(menu, MenuScreen(Settings(rules::PlayMode::kNormal, 0, 1), kPlayItem),
                            [](int x, int y) {
                              return InCountdownLines(x, y) || (y >= 50 && y < 62 && x >= 300);
                            }),
            0);
}

TEST(GamePlay, TheCountdownWritesItsLinesAndPlaysFourTunesASecondApart) {
  GameDir g;
  const GameRun run = g.Run(
      "sync\nkey enter\nwait 500\nshot ready\nwait 1100\nshot three\nwait 1010\nshot two\n"
      "wait 1010\nshot one\nwait 1010\nshot on\nwait 1010\nshot gone\nkey esc\nsync\nkey esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Framebuffer ready = g.Shot("ready");
  EXPECT_EQ(TextAt(ready, 0, kGetReadyY, 10), "Get ready;");
  EXPECT_EQ(TextAt(ready, 0, kCountdownY, 4), "????") << "nothing on the count line yet";
  EXPECT_EQ(TextAt(g.Shot("three"), 0, kCountdownY, 39), "Game starts in T minus 3 seconds . . . ");
  EXPECT_EQ(TextAt(g.Shot("two"), 0, kCountdownY, 39), "Game starts in T minus 2 seconds . . . ");
  EXPECT_EQ(TextAt(g.Shot("one"), 0, kCountdownY, 39), "Game starts in T minus 1 second . . .  ")
      << "the shorter line leaves the last blank of the one before";
  EXPECT_EQ(TextAt(g.Shot("on"), 0, kCountdownY, 40), "GAME ON!" + std::string(31, ' ') + "?")
      << "thirty blanks, and the last of the longest line";
  const Framebuffer gone = g.Shot("gone");
  EXPECT_EQ(TextAt(gone, 0, kCountdownY, 8), std::string(8, ' '));
  EXPECT_EQ(TextAt(gone, 0, kGetReadyY, 10), std::string(10, ' '));

  // Four tunes, each more than a second after the one before; the last one's second has passed
  // before the first block comes.
  const std::vector<SpeakerChange> tunes = run.Tunes();
  ASSERT_GE(tunes.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_GT(tunes[i].ms - tunes[i - 1].ms, 1000u);
    EXPECT_LT(tunes[i].ms - tunes[i - 1].ms, 1030u);
    EXPECT_NE(tunes[i].hz, tunes[i - 1].hz) << "never the same tune twice running";
  }
}

TEST(GamePlay, PauseShowsTheStarsAndRebuildsTheGameScreenAfterAKey) {
  GameDir g;
  const GameRun run = g.Run(
      "sync\nkey enter\nwait 5600\nshot before\nkey p\nwait 300\nshot stars\nkey x\nwait 5\n"
      "shot after\nkey P\nwait 300\nshot stars_again\nkey x\nwait 5\nshot again\nkey esc\nsync\n"
      "key esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Framebuffer before = g.Shot("before");
  const Framebuffer stars = g.Shot("stars");
  EXPECT_FALSE(SameScreen(stars, before));
  EXPECT_EQ(TextAt(stars, 300, 50, 7), "???????") << "no score on the pause screen";
  // The rebuilt screen is the one before, except where the countdown's blanks stood: the
  // pause screen cleared them away.
  const Framebuffer after = g.Shot("after");
  EXPECT_EQ(TextAt(after, 300, 50, 9), "Score: 0 ");
  EXPECT_EQ(PixelsDiffering(after, before, InCountdownLines), 0);
  // An upper-case P pauses too.
  EXPECT_EQ(TextAt(g.Shot("stars_again"), 300, 50, 7), "???????");
  EXPECT_TRUE(SameScreen(g.Shot("again"), after));
}

TEST(GameSpeed, TheScheduleOfTheFallAndTheCyclePause) {
  struct Case {
    std::uint16_t blocks;
    Speed speed;
  };
  const auto speed = [](int fall, int pause) {
    return Speed{rules::Hundredths{fall}, rules::Hundredths{pause}};
  };
  const Case cases[] = {{0, speed(50, 25)},  {7, speed(50, 25)},   {8, speed(49, 25)},
                        {16, speed(48, 24)}, {100, speed(38, 19)}, {200, speed(25, 13)},
                        {300, speed(13, 7)}, {399, speed(1, 1)},   {400, speed(0, 0)},
                        {401, speed(0, 0)},  {65535, speed(0, 0)}};
  for (const Case& c : cases) {
    EXPECT_EQ(SpeedAfter(c.blocks), c.speed) << c.blocks << " blocks";
  }
}

TEST(GameTurn, AChainScoresEachStoneByItsCycle) {
  // Column 1: a run of three 1s between two pairs of 2s; once it goes, the 2s fall into a run
  // of four: 3 x 1 + 4 x 2.
  GameOnMachine m;
  std::uint64_t started = 0;
  std::size_t logged = 0;
  int32_t score = -1;
  std::vector<std::string> field;
  const int status = m.Run([&](Game& game) {
    testing_support::SetBottomRows(
        game.playfield, game.settings,
        {"2......", "2......", "1......", "1......", "1......", "2......", "2......"});
    game.CurrentTable().CurrentScore = 5;
    game.timer.secondInterval = rules::Hundredths{25};
    started = m.headless.machine.Now();
    logged = m.headless.machine.SpeakerChanges().size();
    game.RemovalCycles();
    score = game.CurrentTable().CurrentScore;
    field = testing_support::FieldRows(game.playfield, game.settings, 7);
  });
  ASSERT_EQ(status, 0) << m.headless.text.err.str();
  EXPECT_EQ(score, 5 + 11);
  EXPECT_EQ(field, std::vector<std::string>(7, "......."));
  // A pause of more than a quarter second, then a tune, after each cycle that removed stones.
  const std::vector<SpeakerChange> tunes = m.TunesSince(logged);
  ASSERT_EQ(tunes.size(), 2u);
  EXPECT_GT(tunes[0].ms - started, 250u);
  EXPECT_GT(tunes[1].ms - tunes[0].ms, 250u + kTuneMs);
}

// Stones 1, 2, ... of the falling block take `colours`, top stone first.
void ColourTheBlock(Game& game, const std::vector<std::uint8_t>& colours) {
  for (std::size_t i = 0; i < colours.size(); ++i) {
    game.playfield.block.Stone(static_cast<int>(i) + 1).colour = colours[i];
  }
}

// What a game played through PlayGame left.
struct PlayedGame {
  int status = -1;
  std::int32_t score = -1;
  std::uint16_t landed = 0;
  std::vector<std::string> field;  // the bottom rows
  std::size_t tunes = 0;           // played once the first block had entered
};

// One game through PlayGame on the keys of `script`. Once the first block has entered, the pit
// holds `bottomRows` and the block `colours`, so nothing the game draws at random matters.
PlayedGame PlayFromFixture(const std::string& script, const std::vector<std::string>& bottomRows,
                           const std::vector<std::uint8_t>& colours, int rowsShown) {
  GameOnMachine m(script);
  PlayedGame played;
  std::size_t logged = 0;
  bool prepared = false;
  played.status = m.Run([&](Game& game) {
    m.PlayWatched(game, [&] {
      if (!prepared) {
        prepared = true;
        testing_support::SetBottomRows(game.playfield, game.settings, bottomRows);
        ColourTheBlock(game, colours);
        logged = m.headless.machine.SpeakerChanges().size();
      }
    });
    played.score = game.CurrentTable().CurrentScore;
    played.landed = game.blocksDropped;
    played.field = testing_support::FieldRows(game.playfield, game.settings, rowsShown);
  });
  EXPECT_EQ(played.status, 0) << m.headless.text.err.str();
  played.tunes = m.TunesSince(logged).size();
  return played;
}

TEST(GameTurn, EachKeyOfTheGameLeavesItsBoard) {
  // The first block, 1 2 3 from the top, enters the empty pit in column 4; the keys come during
  // the countdown, and the Esc after them ends the game on the next block.
  struct Case {
    const char* keys;
    std::vector<std::string> bottom;  // the four bottom rows the game leaves
  };
  const std::vector<std::string> dropped = {".......", "...1...", "...2...", "...3..."};
  const Case cases[] = {
      {"space", dropped},
      {"up space", {".......", "...2...", "...3...", "...1..."}},
      {"down space", {".......", "...3...", "...1...", "...2..."}},
      {"up up up space", dropped},
      {"left space", {".......", "..1....", "..2....", "..3...."}},
      {"right space", {".......", "....1..", "....2..", "....3.."}},
      {"right right right right space", {".......", "......1", "......2", "......3"}},
      {"left right space", dropped},
      // The key that ends the pause is read by the pause, not by the game.
      {"p left space", dropped},
      {"P left space", dropped},
      {"x left space", {".......", "..1....", "..2....", "..3...."}},
      {"enter a space", dropped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const PlayedGame played =
        PlayFromFixture(std::string("wait 100\nkey ") + c.keys + " esc\n", {}, {1, 2, 3}, 4);
    EXPECT_EQ(played.landed, 1u);
    EXPECT_EQ(played.score, 0);
    EXPECT_EQ(played.field, c.bottom);
  }
  // Esc leaves at once: the block is not landed and the keys after it are not played.
  const PlayedGame left = PlayFromFixture("wait 100\nkey esc space\n", {}, {1, 2, 3}, 0);
  EXPECT_EQ(left.landed, 0u);
  EXPECT_EQ(left.field, std::vector<std::string>(17, "......."));
}

TEST(GameTurn, AChainThroughTheGameScoresEachCycleByItsNumber) {
  // The block drops onto a prepared pit; each cycle of the chain is worth its number per stone.
  struct Case {
    const char* name;
    std::vector<std::string> board;  // the bottom rows as the block enters
    std::vector<std::uint8_t> block;
    std::int32_t score;
    std::size_t cycles;              // each one played a tune
    std::vector<std::string> after;  // the same rows once the chain is over
  };
  const std::vector<std::string> empty5(5, ".......");
  const Case cases[] = {
      {"no run",
       {"...1...", "...1..."},
       {1, 2, 3},
       0,
       0,
       {"...1...", "...2...", "...3...", "...1...", "...1..."}},
      {"one cycle",
       {"...1...", "...1..."},
       {2, 3, 1},
       3,
       1,
       {".......", ".......", ".......", "...2...", "...3..."}},
      // 3 x 1, then the 2s fall into a run of four: 4 x 2.
      {"two cycles",
       {"...1...", "...1...", "...2...", "...2..."},
       {2, 2, 1},
       3 + 8,
       2,
       std::vector<std::string>(4, ".......")},
      // The 1s go, then the 2s the block's middle stone falls onto, then the 3s its top stone
      // falls onto: 3 x 1 + 3 x 2 + 3 x 3.
      {"three cycles",
       {"...1...", "...1...", "...2...", "...2...", "...3...", "...3..."},
       {3, 2, 1},
       3 + 6 + 9,
       3,
       std::vector<std::string>(6, ".......")},
      // As three cycles, but the block's top stone comes to rest beside two 3s, a row across;
      // once they go, the column of 4s beside them closes up: 3 x 1 + 3 x 2 + 3 x 3 + 3 x 4.
      {"four cycles",
       {"...1...", "...1.4.", "...2.4.", "...233.", "...564."},
       {3, 2, 1},
       3 + 6 + 9 + 12,
       4,
       {".......", ".......", ".......", ".......", "...56.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayedGame played = PlayFromFixture("wait 100\nkey space esc\n", c.board, c.block,
                                              static_cast<int>(c.after.size()));
    EXPECT_EQ(played.score, c.score);
    EXPECT_EQ(played.tunes, c.cycles);
    EXPECT_EQ(played.field, c.after);
  }
}

// The block's falls as the game's tests for a key see them: the moment each row was reached.
struct FallTimes {
  std::vector<std::vector<std::uint64_t>> byBlock;  // [blocks landed before it]
  int row = 0;

  void Watch(const Game& game, std::uint64_t now) {
    const std::size_t block = game.blocksDropped;
    if (byBlock.size() <= block) {
      byBlock.resize(block + 1);
      row = game.playfield.block.row;
    }
    if (game.playfield.block.row != row) {
      row = game.playfield.block.row;
      byBlock[block].push_back(now);
    }
  }
};

TEST(GameTurn, APauseStopsTheFallAndTheNextFallComesAFreshIntervalLater) {
  // The first block enters at about 5.06 s and falls a row every 0.51 s, so it stands in row 2
  // at 6.3 s; the pause from 6.3 s to 8.8 s spans about five fall steps. After it the interval
  // starts afresh: the next fall comes at 9.31 s, not at once.
  for (const char* key : {"p", "P"}) {
    SCOPED_TRACE(key);
    GameOnMachine m(std::string("wait 6300\nkey ") + key +
                    "\nwait 2500\nkey x\nwait 1000\nkey esc\n");
    FallTimes falls;
    const int status = m.Run([&](Game& game) {
      m.PlayWatched(game, [&] { falls.Watch(game, m.headless.machine.Now()); });
    });
    ASSERT_EQ(status, 0) << m.headless.text.err.str();
    ASSERT_EQ(falls.byBlock.size(), 1u) << "no block landed";
    // Fall i takes the block from row i - 1 to row i.
    const std::vector<std::uint64_t>& times = falls.byBlock[0];
    const std::uint64_t paused = 6300;
    const std::uint64_t resumed = 8800;
    const auto until = [&](std::uint64_t ms) {
      return std::count_if(times.begin(), times.end(), [&](std::uint64_t t) { return t < ms; });
    };
    EXPECT_EQ(until(paused), 2) << "the row the block stood in as the pause began";
    EXPECT_EQ(until(resumed), 2) << "the row it stood in as the pause ended";
    ASSERT_GT(times.size(), 2u);
    // The third fall comes strictly more than 50 hundredths after the key that ended the pause.
    EXPECT_GT(times[2], resumed + 500);
    EXPECT_LE(times[2], resumed + 520);
  }
}

TEST(GameSpeed, TheBlockFallsFasterAsBlocksLand) {
  // Under each new block the pit holds a column up to row 8, so the block falls four rows and
  // lands, and the game never ends on its own: it runs until Esc after 410 blocks.
  const std::vector<std::string> column = {"...1...", "...2...", "...1...", "...2...", "...1...",
                                           "...2...", "...1...", "...2...", "...1...", "...2..."};
  GameOnMachine m;
  FallTimes falls;
  const int status = m.Run([&](Game& game) {
    m.PlayWatched(game, [&] {
      if (falls.byBlock.size() <= game.blocksDropped) {
        testing_support::SetBottomRows(game.playfield, game.settings, column);
        if (game.blocksDropped == 410) {
          m.keys.Press(platform::KeyStroke::Char(27));
        }
      }
      falls.Watch(game, m.headless.machine.Now());
    });
  });
  ASSERT_EQ(status, 0) << m.headless.text.err.str();
  ASSERT_EQ(falls.byBlock.size(), 411u);

  // The fall interval for the blocks landed before: 50 less one for every eight, down to 0
  // at 400. A fall comes once strictly more than the interval has gone by, in hundredths.
  struct Case {
    std::size_t landed;
    std::uint64_t interval;
  };
  const Case cases[] = {{0, 50},   {7, 50},   {8, 49},   {15, 49}, {16, 48}, {24, 47}, {32, 46},
                        {100, 38}, {200, 25}, {300, 13}, {399, 1}, {400, 0}, {409, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landed);
    const std::vector<std::uint64_t>& times = falls.byBlock[c.landed];
    ASSERT_EQ(times.size(), 4u);
    for (std::size_t i = 1; i < times.size(); ++i) {
      EXPECT_EQ(times[i] / 10 - times[i - 1] / 10, c.interval + 1) << "fall " << i;
    }
  }
}

TEST(GameTurn, KeysTypedDuringTheCountdownActOnTheFirstBlock) {
  // Typed in the first second: the first block, 1 2 3 from the top, goes to the left wall and
  // drops at once; the next one is still falling at the Esc.
  const PlayedGame played = PlayFromFixture(
      "wait 100\nkey left left left left space\nwait 6000\nkey esc\n", {}, {1, 2, 3}, 4);
  EXPECT_EQ(played.landed, 1u);
  EXPECT_EQ(played.field, (std::vector<std::string>{".......", "1......", "2......", "3......"}));
}

TEST(GameTurn, AGameToTheEndCountsTheLastBlockAndKeepsTheScheduleItReached) {
  GameOnMachine m("sync\ntype Bob\nkey esc enter\n");
  const int status = m.Run([&](Game& game) {
    // Every block that falls is 1 2 3 from the top, so the column they fill holds no run.
    std::uint16_t coloured = 0;
    m.PlayWatched(game, [&] {
      if (game.blocksDropped == coloured) {
        ColourTheBlock(game, {1, 2, 3});
        ++coloured;
      }
    });
    EXPECT_EQ(game.timer.interval, SpeedAfter(game.blocksDropped).interval);
    EXPECT_EQ(game.timer.secondInterval, SpeedAfter(game.blocksDropped).secondInterval);
    // Blocks fall straight down the middle: with no stone removed, five fill the column up to
    // row 3 and the sixth does not fit, yet counts.
    ASSERT_EQ(game.CurrentTable().CurrentScore, 0);
    EXPECT_EQ(game.blocksDropped, 6u);
    // The block that did not fit is written where it entered.
    EXPECT_TRUE(game.playfield.block.blocked);
    for (int i = 1; i <= game.settings.blockLength; ++i) {
      const rules::Cell stone = game.playfield.GetStone(i);
      const rules::Cell cell = game.playfield.GetCell(stone.row, stone.column);
      EXPECT_EQ(cell.state, rules::CellState::kOccupied);
      EXPECT_EQ(cell.colour, stone.colour);
    }
    const halloffame::HiscoreEntry& best = game.CurrentTable().entries[0];
    EXPECT_EQ(best.Name(), "Bob") << "Esc is ignored in the name entry";
    EXPECT_EQ(best.Score, game.CurrentTable().CurrentScore);
    EXPECT_EQ(game.menu.menuIndex, kPlayItem);
  });
  ASSERT_EQ(status, 0) << m.headless.text.err.str();
}

// The file of empty tables but for these entries at the top of the Normal table.
std::vector<std::uint8_t> FileWithNormal(const std::vector<halloffame::HiscoreEntry>& entries) {
  std::vector<std::uint8_t> bytes = EmptyHiscoreFile();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const halloffame::EntryRecord record = halloffame::EncodeEntry(entries[i]);
    std::copy(record.begin(), record.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>((16 + i) * 20));
  }
  return bytes;
}

using Row = std::pair<std::string, std::int32_t>;

// The first `count` rows of the Normal table in the bytes of a hiscore file.
std::vector<Row> NormalRows(const std::vector<std::uint8_t>& file, std::size_t count) {
  std::vector<Row> rows;
  for (std::size_t i = 16; i < 16 + count && (i + 1) * 20 <= file.size(); ++i) {
    const halloffame::HiscoreEntry e =
        halloffame::DecodeEntry(std::span<const std::uint8_t, 20>(file.data() + i * 20, 20));
    rows.emplace_back(e.Name(), e.Score);
  }
  return rows;
}

TEST(GameTurn, AnEntrySavedByAnotherGameMeanwhileStaysBesideThisGamesOwn) {
  GameOnMachine m("sync\ntype Bob\nkey enter\n");
  const std::vector<std::uint8_t> theirs = FileWithNormal({testing_support::NamedEntry("Ann", 5)});
  const int status = m.Run([&](Game& game) {
    // Another game, started before this one ends, saves first.
    m.dir.Write(halloffame::kHiscoreFileName, std::string(theirs.begin(), theirs.end()));
    std::uint16_t coloured = 0;
    m.PlayWatched(game, [&] {
      if (game.blocksDropped == coloured) {
        ColourTheBlock(game, {1, 2, 3});
        ++coloured;
      }
    });
    ASSERT_EQ(game.CurrentTable().CurrentScore, 0);
    // This game's list is the one it loaded, with its own entry.
    EXPECT_EQ(game.CurrentTable().entries[0], testing_support::NamedEntry("Bob", 0));
    EXPECT_EQ(game.CurrentTable().entries[1], halloffame::HiscoreEntry{});
  });
  ASSERT_EQ(status, 0) << m.headless.text.err.str();
  const std::string text = m.dir.Read(halloffame::kHiscoreFileName);
  const std::vector<std::uint8_t> saved(text.begin(), text.end());
  ASSERT_EQ(saved.size(), 960u);
  EXPECT_EQ(NormalRows(saved, 3), (std::vector<Row>{{"Ann", 5}, {"Bob", 0}, {"", -1}}));
  EXPECT_EQ(saved, FileWithNormal({testing_support::NamedEntry("Ann", 5),
                                   testing_support::NamedEntry("Bob", 0)}));
}

// The machine's keys, until the script has none for a wait: then the window is closed.
class ClosedWhenTheKeysRunOut : public platform::KeySource {
 public:
  explicit ClosedWhenTheKeysRunOut(platform::KeySource& keys) : keys_(keys) {}
  void Poll(platform::KeyBuffer& buffer) override { keys_.Poll(buffer); }
  void Wait(platform::KeyBuffer& buffer) override {
    try {
      keys_.Wait(buffer);
    } catch (const platform::ProgramEnd& end) {
      if (end.status != 125) {
        throw;
      }
      platform::HaltClosed();
    }
  }

 private:
  platform::KeySource& keys_;
};

TEST(GameTurn, ClosingTheWindowInTheNameEntryEndsTheNameAndSavesIt) {
  struct Case {
    const char* what;
    std::string script;  // the keys of the name entry, then the close
    std::string name;
    bool saveFails;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"a name typed", "sync\ntype Bob\n", "Bob", false, 0, ""},
      {"a name edited", "sync\ntype Anxn\nkey left backspace\n", "Ann", false, 0, ""},
      {"no key yet", "", "", false, 0, ""},
      {"the save fails", "sync\ntype Bob\n", "", true, 101, "Runtime error 101 at SaveHiscores.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameOnMachine m(c.script);
    const std::vector<std::uint8_t> empty = EmptyHiscoreFile();
    m.dir.Write(halloffame::kHiscoreFileName, std::string(empty.begin(), empty.end()));
    ClosedWhenTheKeysRunOut keys(m.keys);
    testing_support::MemoryFiles files(m.headless.files);
    if (c.saveFails) {
      files.FailWrite(halloffame::kHiscoreFileName, 100);
    }
    platform::Platform p(platform::Backend{m.headless.display, keys, m.headless.speaker,
                                           m.headless.clock, files, m.headless.text},
                         "");
    const int status = platform::RunProgram(p, [&] {
      Game game(p);
      std::uint16_t coloured = 0;
      m.PlayWatched(game, [&] {
        if (game.blocksDropped == coloured) {
          ColourTheBlock(game, {1, 2, 3});
          ++coloured;
        }
      });
      ADD_FAILURE() << "the game went on after the window was closed";
      return 7;
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(m.headless.text.err.str(), c.err);
    const std::string text = m.dir.Read(halloffame::kHiscoreFileName);
    const std::vector<std::uint8_t> saved(text.begin(), text.end());
    if (c.saveFails) {
      EXPECT_EQ(saved, empty);
    } else {
      EXPECT_EQ(NormalRows(saved, 1), std::vector<Row>{Row(c.name, 0)});
      EXPECT_EQ(saved, FileWithNormalBest(c.name, 0));
    }
  }
}

// The screen as a new game's first block leaves it, after the score line of a game before that
// ended with `previousScore` (none: the first game). Esc, typed ahead, ends the game there.
Framebuffer FirstBlockOfANewGame(std::int32_t previousScore) {
  GameOnMachine m("key esc\n");
  Framebuffer shown;
  const int status = m.Run([&](Game& game) {
    if (previousScore >= 0) {
      game.CurrentTable().CurrentScore = previousScore;
      game::ShowScore(game.screen, game.CurrentTable());
    }
    game.PlayGame();
    shown = m.headless.machine.Screen();
  });
  EXPECT_EQ(status, 0) << m.headless.text.err.str();
  return shown;
}

TEST(GameTurn, ANewGamesScoreLineLeavesNothingOfTheLongerScoreBefore) {
  const Framebuffer first = FirstBlockOfANewGame(-1);
  EXPECT_EQ(TextAt(first, 300, 50, 8), "Score: 0");
  const auto outsideScoreLine = [](int x, int y) { return !(x >= 300 && y >= 50 && y < 62); };
  for (const std::int32_t previous : {100, 4711, 2147483647}) {
    SCOPED_TRACE(previous);
    const Framebuffer next = FirstBlockOfANewGame(previous);
    EXPECT_EQ(TextAt(next, 300, 50, 8), "Score: 0");
    EXPECT_EQ(PixelsDiffering(next, first, outsideScoreLine), 0)
        << "the score line is the first game's, to the right edge";
  }
}

TEST(GameTurn, AScoreThatDoesNotEnterTheTableAsksForNoNameAndWritesNothing) {
  // Sixteen scores of 1000 in the Normal table; the game ends with no name entry (the script
  // has no keys for one) and the file stays as it was.
  GameOnMachine m;
  std::vector<std::uint8_t> file;
  for (std::size_t mode = 0; mode < 3; ++mode) {
    for (int i = 0; i < 16; ++i) {
      const halloffame::EntryRecord record = halloffame::EncodeEntry(testing_support::NamedEntry(
          "Best", rules::ModeAt(mode) == rules::PlayMode::kNormal ? 1000 : -1));
      file.insert(file.end(), record.begin(), record.end());
    }
  }
  const std::string bytes(file.begin(), file.end());
  m.dir.Write(halloffame::kHiscoreFileName, bytes);
  const int status = m.Run([&](Game& game) {
    game.PlayGame();
    EXPECT_FALSE(game.CurrentTable().Qualifies());
    EXPECT_EQ(game.CurrentTable().entries[15].Score, 1000);
  });
  ASSERT_EQ(status, 0) << m.headless.text.err.str();
  EXPECT_EQ(m.dir.Read(halloffame::kHiscoreFileName), bytes);
}

}  // namespace
}  // namespace game::rig
