// The game's pictures as it loads them, then drawn: the title screen, every stone in the pit
// and the block, and each picture at places on and off the edges of the screen.
//
// Input: the parts are Tolvo.ttl, Tolvo.p1 .. Tolvo.p7 in that order; a file with no part is
// the default data set's. The picture font is always the default one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/resources.h"
#include "game/rules/game_settings.h"
#include "game/rules/playfield.h"
#include "game/screen.h"
#include "platform/dos_errors.h"

namespace {

using fuzzing::Bytes;

// Places that put a picture inside the screen, across each edge and past it.
constexpr std::array<std::array<int, 2>, 5> kPlaces = {
    {{175, 145}, {0, 0}, {-7, -3}, {630, 470}, {-40000, 100}}};

// The loaded block holds the file's first `length` bytes and one more, never read.
bool Holds(const pictures::Picture& picture, const Bytes& file, std::size_t length) {
  if (picture.block.size() != length + 1 || file.size() < length || picture.block[length] != 0) {
    return false;
  }
  return std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length),
                    picture.block.begin());
}

// Draws the picture at every place, then compares the screen with what it ought to show.
void DrawEverywhere(platform::Graphics& graphics, const pictures::Picture& picture, int dx) {
  platform::Framebuffer expected = graphics.Frame();
  for (const auto& [x, y] : kPlaces) {
    fuzzing::ExpectedPutImage(expected, x + dx, y, picture.Bytes());
    graphics.PutImage(x + dx, y, picture.Bytes());
  }
  FUZZ_CHECK(fuzzing::SamePixels(graphics.Frame(), expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzzing::SplitParts(data, size);
  fuzzing::FuzzMachine m;
  std::array<std::string, 1 + pictures::kStoneCount> names;
  names[0] = game::kTitleFile;
  for (std::size_t k = 1; k <= pictures::kStoneCount; ++k) {
    names[k] = "Tolvo.p" + std::to_string(k);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    m.files.Put(names[i],
                i < parts.size() ? fuzzing::ToBytes(parts[i]) : fuzzing::DefaultFile(names[i]));
  }
  m.files.Put(game::kGlyphFile, fuzzing::DefaultFile(game::kGlyphFile));

  game::rules::GameSettings settings;
  settings.InitSettings();
  settings.SelectMode(game::rules::PlayMode::kLarge);
  game::rules::Playfield playfield(settings, m.platform.random);
  pictures::GamePictures pictures;
  const int status = platform::RunProgram(m.platform, [&] {
    game::Screen screen(m.platform.graphics, m.platform.random, pictures, settings, playfield);
    game::LoadResources(m.platform, screen, pictures);

    FUZZ_CHECK(Holds(pictures.title, *m.files.Find(names[0]), pictures::kTitleRecordLength));
    for (std::size_t k = 1; k <= pictures::kStoneCount; ++k) {
      FUZZ_CHECK(Holds(pictures.stones[k], *m.files.Find(names[k]), pictures::kStoneRecordLength));
    }

    // Every colour a cell can hold: the seven stones and the stand-ins for the others.
    for (int column = 1; column <= settings.columns; ++column) {
      for (int row = 1; row <= settings.rows; ++row) {
        game::rules::Cell& cell = playfield.At(row, column);
        cell = {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                static_cast<std::uint8_t>((row + column) % 10), game::rules::CellState::kOccupied};
      }
    }
    screen.DrawPit();
    screen.DrawField();
    playfield.SpawnBlock();
    screen.DrawBlock();

    platform::Graphics& g = m.platform.graphics;
    DrawEverywhere(g, pictures.title, 0);
    for (std::size_t k = 1; k <= pictures::kStoneCount; ++k) {
      DrawEverywhere(g, pictures.stones[k], static_cast<int>(k));
    }
    return 0;
  });
  // A file too short for its picture is the run-time error stop, as it ought to be.
  FUZZ_CHECK(status == 0 || status == platform::kReadPastEnd);
  return 0;
}
