/*
 * Gives the fuzz harnesses their inputs and an independent yardstick for drawing. An input is cut
 * into parts that still point into its bytes, and bytes can be turned into queued keys. The
 * default files are built on first use and kept; the default pictures are cut from them. The
 * expected image is worked out pixel by pixel from the planar bytes, so that a harness can compare
 * it with what the graphics code drew.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "mkassets/asset_files.h"
#include "platform/image.h"

namespace fuzzing {

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

// The result has at least one part, even for empty input, so the first may be read unchecked. A
// separator at the very end, or two in a row, gives an empty part. The spans are valid only as
// long as the input.
std::vector<std::span<const std::uint8_t>> SplitParts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::span<const std::uint8_t>> parts;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = text.find(kPartSeparator, start);
    if (cut == std::string_view::npos) {
      parts.emplace_back(data + start, size - start);
      return parts;
    }
    parts.emplace_back(data + start, cut - start);
    start = cut + kPartSeparator.size();
  }
}

void PressKeys(testing_support::QueuedKeys& keys, std::span<const std::uint8_t> bytes, bool later) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    platform::KeyStroke key = platform::KeyStroke::Char(bytes[i]);
    if (bytes[i] == 0) {
      // A 0 as the last byte has no scan code to follow it and is dropped. Otherwise 0, 72 becomes
      // the one extended key 72.
      if (i + 1 >= bytes.size()) {
        break;
      }
      key = platform::KeyStroke::Extended(bytes[++i]);
    }
    later ? keys.PressLater(key) : keys.Press(key);
  }
}

const Bytes& DefaultFile(const std::string& name) {
  static const std::map<std::string, Bytes> files = [] {
    std::map<std::string, Bytes> made;
    for (assets::AssetFile& file : assets::AssetFiles()) {
      made.emplace(std::move(file.name), std::move(file.bytes));
    }
    return made;
  }();
  const auto it = files.find(name);
  if (it == files.end()) {
    Fail(("no default file " + name).c_str(), __FILE__, __LINE__);
  }
  return it->second;
}

const pictures::GamePictures& DefaultPictures() {
  static const pictures::GamePictures loaded = [] {
    // Cut as the loader cuts them: each record in a block one byte longer.
    const auto cut = [](const Bytes& bytes, std::size_t at, std::size_t length) {
      pictures::Picture picture;
      picture.block.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
      picture.block.push_back(0);
      return picture;
    };
    pictures::GamePictures p;
    p.title = cut(DefaultFile("Tolvo.ttl"), 0, pictures::kTitleRecordLength);
    // The stone files count from 1, so element 0 is not filled here.
    for (std::size_t k = 1; k <= pictures::kStoneCount; ++k) {
      p.stones[k] =
          cut(DefaultFile("Tolvo.p" + std::to_string(k)), 0, pictures::kStoneRecordLength);
    }
    for (std::size_t g = 0; g < pictures::kGlyphCount; ++g) {
      p.glyphs[g] = cut(DefaultFile("Tolvo.chr"), g * pictures::kGlyphRecordLength,
                        pictures::kGlyphRecordLength);
    }
    return p;
  }();
  return loaded;
}

void ExpectedPutImage(platform::Framebuffer& frame, int x, int y,
                      std::span<const std::uint8_t> image) {
  if (image.size() < platform::kImageHeaderSize) {
    return;
  }
  // The header holds width and height less one, low byte first: 11, 0 means 12 pixels, which take
  // 2 bytes in each plane.
  const std::size_t width = std::size_t{image[0]} + 256 * std::size_t{image[1]} + 1;
  const std::size_t height = std::size_t{image[2]} + 256 * std::size_t{image[3]} + 1;
  const std::size_t planeRow = (width + 7) / 8;
  const auto pixels = image.subspan(platform::kImageHeaderSize);
  // A row is its four planes one after another. At 12 pixels wide that is 8 bytes, so 20 bytes of
  // pixels give two rows and the remaining 4 are ignored.
  for (std::size_t row = 0; row < height && (row + 1) * 4 * planeRow <= pixels.size(); ++row) {
    // Summed in 64 bits, so a place near the limits of int cannot overflow before the bounds test.
    const std::int64_t py = std::int64_t{y} + static_cast<std::int64_t>(row);
    for (std::size_t column = 0; column < width; ++column) {
      const std::int64_t px = std::int64_t{x} + static_cast<std::int64_t>(column);
      if (!platform::Framebuffer::Inside(px, py)) {
        continue;
      }
      int colour = 0;
      for (std::size_t plane = 0; plane < 4; ++plane) {
        const std::uint8_t byte = pixels[(row * 4 + plane) * planeRow + column / 8];
        // The top bit is the leftmost pixel of its byte, and plane 0 gives the lowest bit of the
        // colour.
        if (byte & (0x80 >> (column % 8))) {
          colour |= 1 << plane;
        }
      }
      frame.Set(static_cast<int>(px), static_cast<int>(py), static_cast<std::uint8_t>(colour));
    }
  }
}

bool SamePixels(const platform::Framebuffer& a, const platform::Framebuffer& b) {
  return a.pixels == b.pixels;
}

}  // namespace fuzzing
