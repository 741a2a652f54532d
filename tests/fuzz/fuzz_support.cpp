/*
 * Backs the harnesses with files held in memory, and with expected results to compare a program's
 * output against. MemoryFiles hands out MemoryFile handles that share byte vectors with its map,
 * and a replacement enters the map through Commit when its handle closes. Raw input is cut into
 * parts, whose bytes can then be queued as key strokes. The default files are built once on first
 * use, and the default pictures are cut from them. ExpectedPutImage decodes a picture pixel by
 * pixel, independently of the graphics code it is compared with.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "mkassets/asset_files.h"
#include "platform/dos_errors.h"
#include "platform/image.h"

namespace fuzzing {

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

// An open handle shares ownership of its bytes, so it can go on reading them after Put or Commit
// gives the name a new vector. It holds the owner by reference, so the MemoryFiles must outlive
// it.
class MemoryFile final : public platform::OpenFile {
 public:
  MemoryFile(MemoryFiles& owner, std::string name, platform::OpenMode mode,
             std::shared_ptr<Bytes> bytes)
      : owner_(owner), name_(std::move(name)), mode_(mode), bytes_(std::move(bytes)) {}

  int Read(std::span<std::uint8_t> into, std::size_t& got) override {
    got = 0;
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    // At the end of the file the read succeeds with got at 0; a short read is no error either.
    if (position_ < bytes_->size()) {
      got = std::min(into.size(), static_cast<std::size_t>(bytes_->size() - position_));
      std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(position_), got, into.begin());
      position_ += got;
    }
    return platform::kNoError;
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    if (mode_ == platform::OpenMode::kRead) {
      return platform::kAccessDenied;
    }
    // Writing overwrites in place and grows the file only when needed: 4 bytes at position 3 of a
    // 5-byte file end at 7, so it is resized to 7.
    const std::size_t end = static_cast<std::size_t>(position_) + bytes.size();
    if (bytes_->size() < end) {
      bytes_->resize(end);
    }
    std::copy(bytes.begin(), bytes.end(), bytes_->begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
    return platform::kNoError;
  }

  int Size(std::uint64_t& size) override {
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    size = bytes_->size();
    return platform::kNoError;
  }

  int Position(std::uint64_t& position) override {
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    position = position_;
    return platform::kNoError;
  }

  int Close() override {
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    // Moving the pointer out marks the handle closed before Commit runs its callback, and a second
    // Close cannot commit again. A replacement dropped without Close never reaches the map.
    std::shared_ptr<Bytes> bytes = std::move(bytes_);
    if (mode_ == platform::OpenMode::kReplace) {
      owner_.Commit(name_, std::move(bytes));
    }
    return platform::kNoError;
  }

 private:
  MemoryFiles& owner_;
  std::string name_;
  platform::OpenMode mode_;
  std::shared_ptr<Bytes> bytes_;  // null once closed
  std::uint64_t position_ = 0;
};

void MemoryFiles::Put(const std::string& name, Bytes bytes) {
  files_[name] = std::make_shared<Bytes>(std::move(bytes));
}

const Bytes* MemoryFiles::Find(const std::string& name) const {
  const auto it = files_.find(name);
  return it == files_.end() ? nullptr : it->second.get();
}

int MemoryFiles::Open(const std::string& name, platform::OpenMode mode,
                      std::unique_ptr<platform::OpenFile>& file) {
  // The old file is neither looked up nor touched here, so it stays readable under its name until
  // the replacement is closed.
  if (mode == platform::OpenMode::kReplace) {
    file = std::make_unique<MemoryFile>(*this, name, mode, std::make_shared<Bytes>());
    return platform::kNoError;
  }
  const auto it = files_.find(name);
  if (it == files_.end()) {
    return platform::kFileNotFound;
  }
  file = std::make_unique<MemoryFile>(*this, name, mode, it->second);
  return platform::kNoError;
}

void MemoryFiles::Commit(const std::string& name, std::shared_ptr<Bytes> bytes) {
  // The map and the count are updated before the callback, so that a Find inside it returns the
  // new bytes.
  files_[name] = std::move(bytes);
  ++commits;
  if (onCommit) {
    onCommit(name);
  }
}

std::vector<std::span<const std::uint8_t>> SplitParts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::span<const std::uint8_t>> parts;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  // There is always at least one part, empty for empty input, so callers may use parts[0]
  // unchecked. With "a", the 8-byte separator and "b", the cut is at 1 and the next part starts at
  // 9. The spans point into data and copy nothing.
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
    // The bytes 0, 75 make one extended key with scan code 75; a 0 with nothing after it is
    // dropped.
    if (bytes[i] == 0) {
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
    // Fail does not return, so the end iterator is never dereferenced below.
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
    // Stones are numbered from 1, matching the file names, while glyphs count from 0 because g
    // also gives the record's offset.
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
  // The header holds width and height less one, low byte first: 27, 0 means 28 pixels. Each
  // plane's row is rounded up to whole bytes, here 4, so a full row takes 16.
  const std::size_t width = std::size_t{image[0]} + 256 * std::size_t{image[1]} + 1;
  const std::size_t height = std::size_t{image[2]} + 256 * std::size_t{image[3]} + 1;
  const std::size_t planeRow = (width + 7) / 8;
  const auto pixels = image.subspan(platform::kImageHeaderSize);
  // Stops at the last whole row: at 16 bytes a row, 40 bytes of pixels draw two rows and leave 8
  // bytes unused.
  for (std::size_t row = 0; row < height && (row + 1) * 4 * planeRow <= pixels.size(); ++row) {
    // Coordinates are added in 64 bits so that a far-off position cannot overflow before the
    // Inside test.
    const std::int64_t py = std::int64_t{y} + static_cast<std::int64_t>(row);
    for (std::size_t column = 0; column < width; ++column) {
      const std::int64_t px = std::int64_t{x} + static_cast<std::int64_t>(column);
      if (!platform::Framebuffer::Inside(px, py)) {
        continue;
      }
      int colour = 0;
      for (std::size_t plane = 0; plane < 4; ++plane) {
        // A row stores its four planes one after another, leftmost pixel in the high bit. Column
        // 10 is byte 1, mask 0x20; set in planes 0 and 2 only, it gives colour 5.
        const std::uint8_t byte = pixels[(row * 4 + plane) * planeRow + column / 8];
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
