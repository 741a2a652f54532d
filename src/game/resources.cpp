/*
 * Fills the game's picture slots from files read as one-byte records. Each file is opened, read
 * and closed before the next, and the title screen goes up as soon as the title and stones are in.
 */
#include "game/resources.h"

#include <span>
#include <string>

namespace game {

namespace {

constexpr const char* kPlace = "LoadResources";

}  // namespace

void ReadPictureBlock(platform::RecordFile& file, pictures::Picture& slot, std::uint16_t n) {
  slot.block.assign(std::size_t{n} + 1, 0);
  pictures::ReadRecordBytes(file, std::span<std::uint8_t>(slot.block).first(n), kPlace);
}

void LoadResources(platform::Platform& platform, Screen& screen, pictures::GamePictures& pictures) {
  platform::RecordFile file(platform, kTitleFile, 1, platform::Access::kReadOnly);
  file.Reset(kPlace);
  ReadPictureBlock(file, pictures.title, pictures::kTitleRecordLength);
  file.Close(kPlace);

  // Stones count from 1, matching their file names; slot 0 is not filled here.
  for (std::size_t k = 1; k <= pictures::kStoneCount; ++k) {
    platform::RecordFile stone(platform, "Tolvo.p" + std::to_string(k), 1,
                               platform::Access::kReadOnly);
    stone.Reset(kPlace);
    ReadPictureBlock(stone, pictures.stones[k], pictures::kStoneRecordLength);
    stone.Close(kPlace);
  }

  screen.ShowTitle();

  platform::RecordFile glyphs(platform, kGlyphFile, 1, platform::Access::kReadOnly);
  glyphs.Reset(kPlace);
  // All glyphs lie in one file, back to back, so slot order is file order.
  for (pictures::Picture& glyph : pictures.glyphs) {
    ReadPictureBlock(glyphs, glyph, pictures::kGlyphRecordLength);
  }
  glyphs.Close(kPlace);
}

}  // namespace game
