/*
 * Holds what the picture editor's tests share: a picture as a table of colours, its form as a
 * file, a run of the editor on such a file, and a check of the screen. A test usually builds a
 * Colours, writes its StoneFile through Picedit, queues keys and calls Run. It then compares the
 * screens and the file with a Colours changed in the same way. Cells count from 1 here, while the
 * picture maker and the screen count from 0, and the helpers convert between them.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editors/picedit/picture_editor.h"
#include "game/screen_rig.h"
#include "platform/file_service.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "support/editor_platform.h"
#include "support/key_strokes.h"
#include "support/memory_files.h"
#include "support/same_screen.h"
#include "support/stepped_keys.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace picedit::rig {

using platform::Framebuffer;
using platform::KeyStroke;
using testing_support::SameScreen;

using testing_support::Ext;
using testing_support::Join;
using testing_support::kDownKey;
using testing_support::kEscKey;
using testing_support::Key;
using testing_support::Keys;
using testing_support::kLeftKey;
using testing_support::kRightKey;
using testing_support::kSpaceKey;
using testing_support::kUpKey;
using testing_support::Repeat;

// A picture's colours by cell, x and y from 1 to 19 as the editor counts them.
class Colours {
 public:
  Colours() = default;
  template <typename Pattern>
  static Colours Of(Pattern pattern) {
    // The pattern is called with x and y from 1 to 19, and its result is narrowed to a byte.
    Colours c;
    for (int y = 1; y <= kSize; ++y) {
      for (int x = 1; x <= kSize; ++x) {
        c.at(x, y) = static_cast<std::uint8_t>(pattern(x, y));
      }
    }
    return c;
  }
  // x and y must be from 1 to 19, as nothing checks them: (20, 1) would be index 19, which is cell
  // (1, 2).
  std::uint8_t& at(int x, int y) { return c_[Index(x, y)]; }
  std::uint8_t operator()(int x, int y) const { return c_[Index(x, y)]; }

 private:
  // Row by row: (1, 1) is 0 and (19, 19) is 18 * 19 + 18 = 360, the last of 361.
  static std::size_t Index(int x, int y) {
    return static_cast<std::size_t>((y - 1) * kSize + x - 1);
  }
  // The braces zero the array, so a new Colours is a black picture.
  std::array<std::uint8_t, kSize * kSize> c_{};
};

// Every colour, no two neighbours alike.
inline Colours AllColours() {
  // A step right adds 1, a step down 5 and the diagonals 6 or 4, none of them a multiple of 16.
  // (1, 1) is 6, (2, 1) is 7 and (1, 2) is 11.
  return Colours::Of([](int x, int y) { return (x + 5 * y) % 16; });
}

// The 235-byte picture file of `colours`.
inline std::vector<std::uint8_t> StoneFile(const Colours& colours,
                                           std::array<std::uint8_t, 3> filler = {0, 0, 0}) {
  std::vector<std::uint8_t> bytes = game::fixtures::MakePicture(kSize, kSize, [&](int x, int y) {
                                      // The picture maker counts from 0, Colours from 1.
                                      return colours(x + 1, y + 1);
                                    }).block;
  // The filler is the last three of the 235 bytes, 232 to 234, and holds no pixels.
  std::copy(filler.begin(), filler.end(), bytes.end() - 3);
  return bytes;
}

inline std::string AsText(const std::vector<std::uint8_t>& bytes) {
  // Built from the range and not from a C string, so zero bytes are kept.
  return std::string(bytes.begin(), bytes.end());
}
inline std::vector<std::uint8_t> AsBytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline constexpr const char* kFileName = "stone.pic";

// picedit run on "stone.pic" in a directory of its own, with keys handed over in groups.
struct Picedit : testing_support::EditorPlatform {
  Picedit() : EditorPlatform(kFileName) {}

  // Keys have to be queued before this call, which returns the editor's exit status.
  int Run() { return RunPicedit(platform); }

  void WriteFile(const std::vector<std::uint8_t>& bytes) const {
    // A test that leaves this out starts with no file, and the editor then asks whether to make
    // it.
    dir.Write(kFileName, AsText(bytes));
  }
  std::vector<std::uint8_t> File() const { return AsBytes(dir.Read(kFileName)); }
  const Framebuffer& Screen() const { return platform.graphics.Frame(); }
};

using testing_support::CleanScreen;

// The cursor's colour on a cell of `colour`.
inline int CursorColourOn(int colour) {
  // The outline stays visible on either side of the limit: on 9 it is 15, on 10 it is 0.
  return colour >= 10 ? 0 : 15;
}

// The grid shows `colours` eight times magnified, with the cursor's outline on cell (cx, cy)
// and nowhere else, and the preview shows them at real size.
inline ::testing::AssertionResult ShowsPicture(const Framebuffer& f, const Colours& colours, int cx,
                                               int cy) {
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) {
      for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
          // The outline is the edge of a 6 x 6 square set one pixel inside the cell, so the cell's
          // outermost pixels and its middle keep the cell's own colour.
          const bool ring = dx >= 1 && dx <= 6 && dy >= 1 && dy <= 6 &&
                            (dx == 1 || dx == 6 || dy == 1 || dy == 6);
          const int expected =
              ring && x == cx && y == cy ? CursorColourOn(colours(x, y)) : colours(x, y);
          // Cell (1, 1) begins at pixel (8, 8), and cell (19, 19) ends at (159, 159).
          const int actual = f.At(8 * x + dx, 8 * y + dy);
          if (actual != expected) {
            return ::testing::AssertionFailure()
                   << "cell (" << x << ", " << y << ") has " << actual << " at (" << 8 * x + dx
                   << ", " << 8 * y + dy << ") where " << expected << " belongs";
          }
        }
      }
      // The preview's first pixel, for cell (1, 1), is at (300, 150).
      const int preview = f.At(299 + x, 149 + y);
      if (preview != colours(x, y)) {
        return ::testing::AssertionFailure()
               << "the preview's pixel (" << x << ", " << y << ") has " << preview << ", not "
               << int{colours(x, y)};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace picedit::rig
