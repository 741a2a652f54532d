/*
 * Reads a picture's size from its block and copies raw bytes to and from record files.
 */
#include "pictures/picture.h"

namespace pictures {

std::size_t PictureWidth(const Picture& picture) {
  // A Picture that was never loaded has an empty block, with no header words to read.
  if (picture.block.size() < platform::kImageHeaderSize)
    return 0;
  // The header stores the size less one: a word of 18 means 19 pixels.
  return std::size_t{platform::ImageWidthWord(picture.block)} + 1;
}

std::size_t PictureHeight(const Picture& picture) {
  if (picture.block.size() < platform::kImageHeaderSize)
    return 0;
  return std::size_t{platform::ImageHeightWord(picture.block)} + 1;
}

void ReadRecordBytes(platform::RecordFile& file, std::span<std::uint8_t> into,
                     std::string_view place) {
  for (std::uint8_t& byte : into) {
    file.Read(std::span<std::uint8_t>(&byte, 1), place);
  }
}

void WriteRecordBytes(platform::RecordFile& file, std::span<const std::uint8_t> bytes,
                      std::string_view place) {
  for (const std::uint8_t& byte : bytes) {
    file.Write(std::span<const std::uint8_t>(&byte, 1), place);
  }
}

}  // namespace pictures
