#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mkassets/asset_files.h"
#include "pictures/picture.h"

namespace game::fixtures {

// Cuts `bytes` into records of `length` bytes, each in a block one byte longer, as the loader
// keeps them.
inline void Load(const std::vector<std::uint8_t>& bytes, std::size_t length,
                 pictures::Picture* into, std::size_t count) {
  ASSERT_EQ(bytes.size(), length * count);
  for (std::size_t i = 0; i < count; ++i) {
    into[i].block.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i * length),
                         bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * length));
    into[i].block.push_back(0);
  }
}

// The game's own pictures, as mkassets makes them.
inline pictures::GamePictures DefaultPictures() {
  pictures::GamePictures p;
  for (const assets::AssetFile& file : assets::PictureFiles()) {
    if (file.name == "Tolvo.ttl") {
      Load(file.bytes, pictures::kTitleRecordLength, &p.title, 1);
    } else if (file.name == "Tolvo.chr") {
      Load(file.bytes, pictures::kGlyphRecordLength, p.glyphs.data(), pictures::kGlyphCount);
    } else if (file.name.starts_with("Tolvo.p")) {
      const int k = file.name.back() - '0';
      Load(file.bytes, pictures::kStoneRecordLength, &p.stones[static_cast<std::size_t>(k)], 1);
    } else {
      ADD_FAILURE() << "unknown picture file " << file.name;
    }
  }
  return p;
}

}  // namespace game::fixtures
