#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/image.h"
#include "platform/record_file.h"

namespace pictures {

// A picture record: the stored-image layout (platform/image.h) followed by three filler bytes
// that nobody reads, the same on disk and in memory. The block may be longer than the record;
// the bytes past the record are never looked at.
struct Picture {
  std::vector<std::uint8_t> block;

  [[nodiscard]] std::span<const std::uint8_t> Bytes() const { return block; }
  [[nodiscard]] std::span<std::uint8_t> Bytes() { return block; }
  [[nodiscard]] std::size_t Length() const { return block.size(); }
};

inline constexpr std::size_t kFillerSize = 3;

// The length of the record of a width x height picture: 7 + 4 * ceil(width / 8) * height.
[[nodiscard]] constexpr std::size_t RecordLength(std::size_t width, std::size_t height) {
  return platform::ImageDataSize(width, height) + kFillerSize;
}

inline constexpr std::size_t kStoneRecordLength = RecordLength(19, 19);    // 235
inline constexpr std::size_t kTitleRecordLength = RecordLength(288, 172);  // 24775
inline constexpr std::size_t kGlyphRecordLength = RecordLength(16, 11);    // 95

inline constexpr std::size_t kStoneCount = 7;
inline constexpr std::size_t kGlyphCount = 97;  // character codes 32..128
inline constexpr std::uint8_t kFirstGlyphCode = 32;
inline constexpr std::uint8_t kLastGlyphCode = 128;

// The game's pictures, loaded once at start-up and kept unchanged to the end. Each block is one
// byte longer than the record read into it.
struct GamePictures {
  Picture title;
  std::array<Picture, kStoneCount + 1> stones;  // 1..7, by the colour of the stone; 0 unused
  std::array<Picture, kGlyphCount> glyphs;      // glyph k is the picture of code 32 + k
};

// The size the header gives (header words plus one); 0 x 0 for a block too short for it.
[[nodiscard]] std::size_t PictureWidth(const Picture& picture);
[[nodiscard]] std::size_t PictureHeight(const Picture& picture);

// Reads into.size() bytes from a file of one-byte records, one byte at a time.
void ReadRecordBytes(platform::RecordFile& file, std::span<std::uint8_t> into,
                     std::string_view place);
// Writes the bytes to a file of one-byte records, one byte at a time.
void WriteRecordBytes(platform::RecordFile& file, std::span<const std::uint8_t> bytes,
                      std::string_view place);

}  // namespace pictures
