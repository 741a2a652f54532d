// A stone drawn in picedit, run by the headless runner on the default data set, is the stone the
// game then loads and draws. The editor's screen is also written to SHOTS_DIR, for looking at.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "core/playfield.h"
#include "mkassets/asset_files.h"
#include "picedit_rig.h"
#include "pictures/resources.h"
#include "platform/headless/runner.h"
#include "screen/screen.h"

namespace picedit::rig {
namespace {

// The pixels of an 8-bit indexed 640 x 480 PNG, row after row; empty when it is not one.
std::vector<std::uint8_t> ReadScreenPng(const std::string& path) {
  std::vector<std::uint8_t> pixels;
  // Closed on every way out, the error jump included.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (file == nullptr) {
    return pixels;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_image_width(png, info) == 640 && png_get_image_height(png, info) == 480 &&
      png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
      png_get_bit_depth(png, info) == 8) {
    pixels.resize(640 * 480);
    for (int y = 0; y < 480; ++y) {
      png_read_row(png, pixels.data() + y * 640, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

struct GameStone {
  int status = -1;
  Colours pixels;
};

// The game's start-up loading from the current directory, then a stone of colour 3 drawn in
// the pit: its 19 x 19 pixels.
GameStone StoneThreeAsTheGameDrawsIt() {
  testing_support::TestPlatform t;
  const core::GameSettings settings = screen::fixtures::ModeSettings(core::Normal);
  core::Playfield field(settings, t.platform.random);
  pictures::GamePictures pictures;
  GameStone stone;
  stone.status = t.Run([&] {
    screen::Screen s(t.platform.graphics, t.platform.random, pictures, settings, field);
    pictures::LoadResources(t.platform, s, pictures);
    const core::Cell cell{4, 9, 3, core::Occupied};
    s.DrawCell(cell);
    // The stone's top-left pixel is one inside the cell's corner.
    const screen::Position at = s.CellToScreen(cell);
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
  const std::vector<std::string> args = {
      "--keys", keys, "--shots", SHOTS_DIR, "--screen", dir.Path("end.png"), "picedit", "Tolvo.p3"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(platform::headless::RunHeadless(args, programs, out, err), 0) << err.str();

  // The editor showed the drawing in its preview and its grid.
  const std::vector<std::uint8_t> screen = ReadScreenPng(dir.Path("end.png"));
  ASSERT_EQ(screen.size(), 640u * 480u);
  const auto at = [&](int x, int y) { return int{screen[static_cast<std::size_t>(y * 640 + x)]}; };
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
