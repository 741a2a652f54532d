// A stone drawn in picedit, run by the headless runner on the default data set, is the stone the
// game then loads and draws. TOLVO_SHOTS keeps the editor's screen for looking at.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/resources.h"
#include "game/rules/game_settings.h"
#include "game/rules/playfield.h"
#include "game/screen.h"
#include "mkassets/asset_files.h"
#include "picedit_rig.h"
#include "platform/headless/runner.h"
#include "support/kept_shots.h"
#include "support/screen_pixels.h"

namespace picedit::rig {
namespace {

struct GameStone {
  int status = -1;
  Colours pixels;
};

// The game's start-up loading from the current directory, then a stone of colour 3 drawn in
// the pit: its 19 x 19 pixels.
GameStone StoneThreeAsTheGameDrawsIt() {
  testing_support::TestPlatform t;
  const game::rules::GameSettings settings =
      game::fixtures::ModeSettings(game::rules::PlayMode::kNormal);
  game::rules::Playfield field(settings, t.platform.random);
  pictures::GamePictures pictures;
  GameStone stone;
  stone.status = t.Run([&] {
    game::Screen s(t.platform.graphics, t.platform.random, pictures, settings, field);
    game::LoadResources(t.platform, s, pictures);
    const game::rules::Cell cell{4, 9, 3, game::rules::CellState::kOccupied};
    s.DrawCell(cell);
    // The stone's top-left pixel is one inside the cell's corner.
    const game::Position at = s.CellToScreen(cell);
    stone.pixels = Colours::Of(
        [&](int x, int y) { return t.platform.graphics.Frame().At(at.x + x, at.y + y); });
  });
  return stone;
}

TEST(PiceditAndTheGame, AStoneDrawnAndSavedInPiceditIsTheStoneTheGameDraws) {
  testing_support::TempDir dir;
  testing_support::CurrentDirectory here(dir.path());
  for (const assets::AssetFile& file : assets::PictureFiles()) {
    dir.Write(file.name, AsText(file.bytes));
  }
  const GameStone before = StoneThreeAsTheGameDrawsIt();
  ASSERT_EQ(before.status, 0);

  // A diagonal of colours 1 to 15 from the top-left corner, a black pixel after it, and a
  // yellow stroke along the bottom row; a sync after each group, as the type-ahead buffer
  // holds 15 keys.
  Colours drawn = before.pixels;
  std::string script;
  for (int k = 1; k <= 15; ++k) {
    script += "key + space right down\nsync\n";
    drawn.at(k, k) = static_cast<std::uint8_t>(k);
  }
  script += "key + space\nsync\n";
  drawn.at(16, 16) = 0;
  script += "key down down down - -\nsync\n";
  script += "key space left space left space left space left space left space\nsync\n";
  for (int x = 11; x <= 16; ++x) {
    drawn.at(x, 19) = 14;
  }
  script += "key s\nsync\nshot picedit_stone\nkey esc\n";
  const std::string keys = dir.Write("keys.txt", script);

  const std::vector<platform::headless::Program> programs = {{"picedit", RunPicedit}};
  const std::vector<std::string> args = {"--keys",          keys,       "--shots",
                                         dir.Path("shots"), "--screen", dir.Path("end.png"),
                                         "picedit",         "Tolvo.p3"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(platform::headless::RunHeadless(args, programs, out, err), 0) << err.str();
  testing_support::KeepShot(dir.Path("shots/picedit_stone.png"));

  // The editor showed the drawing in its preview and its grid.
  const std::optional<platform::Framebuffer> screen =
      testing_support::ScreenOfPng(dir.Path("end.png"));
  ASSERT_TRUE(screen.has_value()) << "no screen end.png";
  const auto at = [&](int x, int y) { return int{screen->At(x, y)}; };
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) {
      EXPECT_EQ(at(299 + x, 149 + y), drawn(x, y)) << "preview (" << x << ", " << y << ")";
      EXPECT_EQ(at(8 * x + 3, 8 * y + 3), drawn(x, y)) << "cell (" << x << ", " << y << ")";
    }
  }

  // And the game draws exactly that.
  const GameStone after = StoneThreeAsTheGameDrawsIt();
  ASSERT_EQ(after.status, 0);
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) {
      EXPECT_EQ(int{after.pixels(x, y)}, int{drawn(x, y)}) << "(" << x << ", " << y << ")";
    }
  }
}

}  // namespace
}  // namespace picedit::rig
