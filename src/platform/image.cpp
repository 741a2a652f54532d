/*
 * Reads the little-endian size words at the head of a stored image; a word the block does not
 * fully hold reads as 0.
 */
#include "platform/image.h"

namespace platform {

namespace {
std::uint16_t WordAt(std::span<const std::uint8_t> block, std::size_t offset) {
  if (block.size() < offset + 2) {
    return 0;
  }
  return static_cast<std::uint16_t>(block[offset] | (block[offset + 1] << 8));
}
}  // namespace

std::uint16_t ImageWidthWord(std::span<const std::uint8_t> block) {
  return WordAt(block, 0);
}
std::uint16_t ImageHeightWord(std::span<const std::uint8_t> block) {
  return WordAt(block, 2);
}

}  // namespace platform
