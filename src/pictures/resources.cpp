/*
 * Fills the picture slots from files of one-byte records, each file opened, read to a fixed length
 * and closed in turn. The lengths come from constants, not from the headers read.
 */
#include "pictures/resources.h"

#include <span>
#include <string>

namespace pictures {

namespace {

constexpr const char* kPlace = "LoadResources";

}  // namespace

void ReadPictureBlock(platform::RecordFile& file, Picture& slot, std::uint16_t n) {
  // Replaces whatever the slot held; a stone gets 236 bytes, of which the read below fills 235.
  slot.block.assign(std::size_t{n} + 1, 0);
  ReadRecordBytes(file, std::span<std::uint8_t>(slot.block).first(n), kPlace);
}

void LoadResources(platform::Platform& platform, screen::Screen& screen, GamePictures& pictures) {
  platform::RecordFile file(platform, kTitleFile, 1, platform::Access::kReadOnly);
  file.Reset(kPlace);
  ReadPictureBlock(file, pictures.title, kTitleRecordLength);
  file.Close(kPlace);

  for (std::size_t k = 1; k <= kStoneCount; ++k) {
    platform::RecordFile stone(platform, "Tolvo.p" + std::to_string(k), 1,
                               platform::Access::kReadOnly);
    stone.Reset(kPlace);
    ReadPictureBlock(stone, pictures.stones[k], kStoneRecordLength);
    stone.Close(kPlace);
  }

  screen.ShowTitle();

  platform::RecordFile glyphs(platform, kGlyphFile, 1, platform::Access::kReadOnly);
  glyphs.Reset(kPlace);
  // The glyphs share one open file, so each call continues where the last ended: glyph k starts at
  // byte 95 * k.
  for (Picture& glyph : pictures.glyphs) {
    ReadPictureBlock(glyphs, glyph, kGlyphRecordLength);
  }
  glyphs.Close(kPlace);
}

}  // namespace pictures
