#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/game_settings.h"
#include "game/rules/playfield.h"
#include "game/screen.h"
#include "pictures/picture.h"
#include "platform/framebuffer.h"
#include "platform/image.h"
#include "support/field_text.h"
#include "support/test_platform.h"

namespace game::fixtures {

// A picture record of width x height whose pixel (x, y) has colour pixel(x, y).
template <typename PixelColour>
pictures::Picture MakePicture(int width, int height, PixelColour pixel) {
  const std::size_t planeRow = platform::ImageBytesPerPlaneRow(static_cast<std::size_t>(width));
  pictures::Picture p;
  p.block.assign(
      pictures::RecordLength(static_cast<std::size_t>(width), static_cast<std::size_t>(height)), 0);
  p.block[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
  p.block[1] = static_cast<std::uint8_t>((width - 1) >> 8);
  p.block[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
  p.block[3] = static_cast<std::uint8_t>((height - 1) >> 8);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row =
        p.block.data() + platform::kImageHeaderSize + static_cast<std::size_t>(y) * 4 * planeRow;
    for (int x = 0; x < width; ++x) {
      const int colour = pixel(x, y);
      for (std::size_t plane = 0; plane < 4; ++plane) {
        if ((colour >> plane) & 1) {
          row[plane * planeRow + static_cast<std::size_t>(x / 8)] |=
              static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
  return p;
}

inline pictures::Picture Solid(int width, int height, int colour) {
  return MakePicture(width, height, [colour](int, int) { return colour; });
}

// The synthetic glyphs are 12 x 11: the top row's first seven pixels spell the glyph's index in
// binary (white for 1, black for 0, lowest bit first); every other pixel has this colour.
inline constexpr int kGlyphBody = 2;
inline constexpr int kGlyphWidth = 12;
inline constexpr int kGlyphHeight = 11;

inline pictures::Picture MarkedGlyph(int k) {
  return MakePicture(kGlyphWidth, kGlyphHeight, [k](int x, int y) {
    if (y == 0 && x < 7) {
      return ((k >> x) & 1) ? 15 : 0;
    }
    return kGlyphBody;
  });
}

// The index of the synthetic glyph drawn with its corner at (x, y), or -1 when none is there.
inline int GlyphAt(const platform::Framebuffer& frame, int x, int y) {
  int k = 0;
  for (int dy = 0; dy < kGlyphHeight; ++dy) {
    for (int dx = 0; dx < kGlyphWidth; ++dx) {
      const int colour = frame.At(x + dx, y + dy);
      if (dy == 0 && dx < 7) {
        if (colour == 15) {
          k |= 1 << dx;
        } else if (colour != 0) {
          return -1;
        }
      } else if (colour != kGlyphBody) {
        return -1;
      }
    }
  }
  return k;
}

// The characters of the synthetic glyphs in the `cells` cells from `start`, with `unknown`
// for a cell that holds none.
inline std::string GlyphText(const platform::Framebuffer& frame, Position start, std::size_t cells,
                             char unknown) {
  std::string text;
  for (std::size_t i = 0; i < cells; ++i) {
    const int k = GlyphAt(frame, start.x + static_cast<int>(i) * kCharWidth, start.y);
    text += k < 0 ? unknown : static_cast<char>(k + pictures::kFirstGlyphCode);
  }
  return text;
}

// Stand-ins for the game's pictures: stone k a solid 19 x 19 square of colour k, the unused
// stone slot 0 a square of colour 13 that must never show, marked glyphs and a small title.
inline constexpr int kTrapColour = 13;
inline constexpr int kTitleColour = 11;

inline pictures::GamePictures SyntheticPictures() {
  pictures::GamePictures p;
  p.title = Solid(20, 10, kTitleColour);
  p.stones[0] = Solid(19, 19, kTrapColour);
  for (int k = 1; k <= 7; ++k) {
    p.stones[static_cast<std::size_t>(k)] = Solid(19, 19, k);
  }
  for (int k = 0; k < static_cast<int>(pictures::kGlyphCount); ++k) {
    p.glyphs[static_cast<std::size_t>(k)] = MarkedGlyph(k);
  }
  return p;
}

using testing_support::ModeSettings;

// A screen over a test platform with an emptied playfield of the given mode. The title's
// random numbers come from `random`, or the platform's generator.
struct ScreenRig {
  explicit ScreenRig(game::rules::PlayMode mode = game::rules::PlayMode::kNormal,
                     platform::RandomSource* random = nullptr,
                     pictures::GamePictures pics = SyntheticPictures())
      : pictures(std::move(pics)),
        settings(ModeSettings(mode)),
        field(settings, t.platform.random),
        screen(t.platform.graphics, random ? *random : t.platform.random, pictures, settings,
               field) {
    field.ClearField();
  }

  platform::Graphics& graphics() { return t.platform.graphics; }
  const platform::Framebuffer& frame() { return t.platform.graphics.Frame(); }
  int At(int x, int y) { return frame().At(x, y); }
  // Paints the whole screen in one colour, so that what a drawing leaves alone shows.
  void Paint(int colour) {
    graphics().SetFillStyle(colour);
    graphics().Bar(0, 0, 639, 479);
  }

  testing_support::TestPlatform t;
  pictures::GamePictures pictures;
  game::rules::GameSettings settings;
  game::rules::Playfield field;
  Screen screen;
};

}  // namespace game::fixtures
