// picedit over a file and a run of keys, through to a save, with every save read back and the
// editor's screen checked against its grid, cursor and colour at the end.
//
// Input: part 1 is the keys (see PressKeys); after them come "y" (for the question whether to
// make a missing file), "s", Esc and "y" (for the question whether to save), so that a run ends
// with the picture saved unless the keys say otherwise. Part 2 is the picture file; without a
// part 2 there is no such file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "editors/picedit/picture_editor.h"
#include "fuzz/fuzz_support.h"
#include "pictures/picture.h"
#include "platform/dos_errors.h"

namespace {

using fuzzing::Bytes;
using Preview = std::array<std::uint8_t, picedit::kSize * picedit::kSize>;

constexpr const char* kName = "stone.p";
constexpr std::size_t kPixelBytes = pictures::kStoneRecordLength - pictures::kFillerSize;

Preview PreviewOf(const platform::Framebuffer& frame) {
  Preview p{};
  for (int y = 0; y < picedit::kSize; ++y) {
    for (int x = 0; x < picedit::kSize; ++x) {
      p[static_cast<std::size_t>(y * picedit::kSize + x)] =
          frame.At(picedit::kPreviewX + 1 + x, picedit::kPreviewY + 1 + y);
    }
  }
  return p;
}

// The picture a saved file holds, as drawing it on a clear screen shows it.
Preview Drawn(const Bytes& file) {
  platform::Framebuffer frame;
  fuzzing::ExpectedPutImage(frame, picedit::kPreviewX + 1, picedit::kPreviewY + 1, file);
  return PreviewOf(frame);
}

// The editor's grid, cursor and colour agree with its screen: each cell and the preview show the
// grid's colour, and only the cursor's cell has an outline, white or (on a light colour) black.
void CheckScreen(picedit::PictureEditor& e, const platform::Framebuffer& frame) {
  FUZZ_CHECK(e.CursorX >= 1 && e.CursorX <= picedit::kSize);
  FUZZ_CHECK(e.CursorY >= 1 && e.CursorY <= picedit::kSize);
  FUZZ_CHECK(e.ColorInUse < 16);
  FUZZ_CHECK(frame.At(picedit::kSwatchLeft + 1, picedit::kSwatchTop + 1) == e.ColorInUse);
  for (int y = 1; y <= picedit::kSize; ++y) {
    for (int x = 1; x <= picedit::kSize; ++x) {
      const std::uint8_t colour = e.Pixel(x, y);
      const int left = picedit::kCellPixels * x;
      const int top = picedit::kCellPixels * y;
      FUZZ_CHECK(frame.At(picedit::kPreviewX + x, picedit::kPreviewY + y) == colour);
      FUZZ_CHECK(frame.At(left, top) == colour && frame.At(left + 7, top + 7) == colour);
      const bool cursor = x == e.CursorX && y == e.CursorY;
      const int outline = !cursor ? colour : colour >= 10 ? 0 : 15;
      FUZZ_CHECK(frame.At(left + 1, top + 1) == outline && frame.At(left + 6, top + 6) == outline);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzzing::SplitParts(data, size);
  const bool given = parts.size() > 1;
  const Bytes original = given ? fuzzing::ToBytes(parts[1]) : Bytes{};

  fuzzing::FuzzMachine m(kName);
  if (given) {
    m.files.Put(kName, original);
  }
  fuzzing::PressKeys(m.keys, parts[0]);
  m.keys.Type("ys\x1by");

  // What the preview showed at each save: the saved file must hold just that.
  std::optional<Preview> saved;
  m.files.onCommit = [&](const std::string& name) {
    FUZZ_CHECK(name == kName);
    const Bytes& file = *m.files.Find(name);
    const Preview shown = PreviewOf(m.platform.graphics.Frame());
    FUZZ_CHECK(file.size() == pictures::kStoneRecordLength);
    FUZZ_CHECK(file[0] == picedit::kSize - 1 && file[1] == 0);
    FUZZ_CHECK(file[2] == picedit::kSize - 1 && file[3] == 0);
    FUZZ_CHECK(Drawn(file) == shown);
    // The filler bytes keep what the file held; a new picture has zeros there.
    for (std::size_t i = kPixelBytes; i < pictures::kStoneRecordLength; ++i) {
      FUZZ_CHECK(file[i] == (given ? original[i] : 0));
    }
    saved = shown;
  };

  std::optional<picedit::PictureEditor> editor;
  const int status = platform::RunProgram(m.platform, [&] {
    editor.emplace(m.platform);
    return editor->Run();
  });
  switch (status) {
    case 0:
      break;
    case 2:  // making the missing file was declined
      FUZZ_CHECK(!given && m.files.Find(kName) == nullptr);
      return 0;
    case platform::kReadPastEnd:  // a file too short for a picture
      FUZZ_CHECK(given && original.size() < pictures::kStoneRecordLength);
      FUZZ_CHECK(m.files.commits == 0 && *m.files.Find(kName) == original);
      return 0;
    default:
      fuzzing::Fail(("picedit ended with status " + std::to_string(status)).c_str(), __FILE__,
                    __LINE__);
  }
  FUZZ_CHECK(!given || original.size() >= pictures::kStoneRecordLength);
  CheckScreen(*editor, m.platform.graphics.Frame());
  if (!saved) {
    FUZZ_CHECK(*m.files.Find(kName) == original);
    return 0;
  }

  // The saved picture reads back: picedit shows it as it was saved.
  const Bytes file = *m.files.Find(kName);
  fuzzing::FuzzMachine again(kName);
  again.files.Put(kName, file);
  again.keys.Type("\x1b");
  FUZZ_CHECK(picedit::RunPicedit(again.platform) == 0);
  FUZZ_CHECK(PreviewOf(again.platform.graphics.Frame()) == *saved);
  FUZZ_CHECK(*again.files.Find(kName) == file);
  return 0;
}
