// The picture font as the game reads it, then text drawn in it at places on and off the edges of
// the screen, with the underline cursor moving over it.
//
// Input: part 1 is Tolvo.chr; part 2 the text (every character code when there is none). The
// title and the stones are the default data set's.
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

constexpr std::array<game::Position, 5> kPlaces = {
    {{0, 0}, {-5, -6}, {600, 470}, {300, 50}, {-30000, 30000}}};

std::string AllCodes() {
  std::string text;
  for (int code = 0; code < 256; ++code) {
    text += static_cast<char>(code);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzzing::SplitParts(data, size);
  fuzzing::FuzzMachine m;
  m.files.Put(game::kTitleFile, fuzzing::DefaultFile(game::kTitleFile));
  for (std::size_t k = 1; k <= pictures::kStoneCount; ++k) {
    const std::string name = "Tolvo.p" + std::to_string(k);
    m.files.Put(name, fuzzing::DefaultFile(name));
  }
  const Bytes font = fuzzing::ToBytes(parts[0]);
  m.files.Put(game::kGlyphFile, font);
  const std::string text =
      parts.size() > 1 ? std::string(parts[1].begin(), parts[1].end()) : AllCodes();

  game::rules::GameSettings settings;
  settings.InitSettings();
  game::rules::Playfield playfield(settings, m.platform.random);
  pictures::GamePictures pictures;
  const int status = platform::RunProgram(m.platform, [&] {
    game::Screen screen(m.platform.graphics, m.platform.random, pictures, settings, playfield);
    game::LoadResources(m.platform, screen, pictures);

    // Glyph k is the file's record k, in a block one byte longer.
    for (std::size_t k = 0; k < pictures::kGlyphCount; ++k) {
      const pictures::Picture& glyph = pictures.glyphs[k];
      const std::size_t at = k * pictures::kGlyphRecordLength;
      FUZZ_CHECK(glyph.block.size() == pictures::kGlyphRecordLength + 1);
      FUZZ_CHECK(glyph.block.back() == 0);
      FUZZ_CHECK(std::equal(glyph.block.begin(), glyph.block.end() - 1,
                            font.begin() + static_cast<std::ptrdiff_t>(at)));
    }

    platform::Graphics& g = m.platform.graphics;
    for (const game::Position& at : kPlaces) {
      // Each character is its glyph every 12 pixels; a code outside the font is the blank.
      platform::Framebuffer expected = g.Frame();
      int x = at.x;
      for (const char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        const std::size_t k = code >= pictures::kFirstGlyphCode && code <= pictures::kLastGlyphCode
                                  ? code - pictures::kFirstGlyphCode
                                  : 0;
        fuzzing::ExpectedPutImage(expected, x, at.y, pictures.glyphs[k].Bytes());
        x += game::kCharWidth;
      }
      screen.SetCursor(at);
      screen.WriteText(text);
      FUZZ_CHECK(fuzzing::SamePixels(g.Frame(), expected));
      FUZZ_CHECK(screen.cursor == at);
    }

    // The underline cursor over the text, as the name entry moves it.
    screen.SetCursor(screen.HomePos);
    screen.ShowCursor();
    for (const char c : text) {
      switch (static_cast<std::uint8_t>(c) % 4) {
        case 0:
          screen.CursorRight();
          break;
        case 1:
          screen.CursorLeft();
          break;
        case 2:
          screen.LineDown();
          break;
        default:
          screen.LineUp();
          break;
      }
      screen.WriteText(std::string(1, c));
    }
    screen.HideCursor();
    screen.LeaveGraphics();
    return 0;
  });
  // A font file of fewer than 97 glyphs is the run-time error stop.
  FUZZ_CHECK(status == (font.size() >= pictures::kGlyphCount * pictures::kGlyphRecordLength
                            ? 0
                            : platform::kReadPastEnd));
  return 0;
}
