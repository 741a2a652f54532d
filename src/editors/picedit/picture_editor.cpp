/*
 * Edits a small picture shown twice: as large cells to work on and as a preview in true size. Keys
 * and mouse events come from the frame through Act and OnPointer, and both end in PutNewPixel,
 * which keeps the pixel values, the cells and the preview in step. Loading fills the raw block,
 * and drawing turns it into pixel values by way of the screen. Saving goes the other way and takes
 * the block from the preview, so graphics must be on and the preview drawn before a save.
 */
#include "editors/picedit/picture_editor.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/scan_codes.h"

namespace picedit {

namespace {

constexpr int kWhite = 15;
constexpr int kBlack = 0;
// Cells of colour 10 and above are light: the cursor on them is black.
constexpr int kFirstLightColour = 10;

constexpr const char* kLoadPlace = "LoadPictureFile";
constexpr const char* kSavePlace = "SavePictureFile";

constexpr editors::ExtendedKey kExtendedKeys[] = {
    {platform::scan::kUp, editors::kUp},
    {platform::scan::kLeft, editors::kLeft},
    {platform::scan::kRight, editors::kRight},
    {platform::scan::kDown, editors::kDown},
};

editors::EditorStyle Style() {
  editors::EditorStyle style;
  style.recordSize = 1;
  style.extendedKeys = kExtendedKeys;
  // Letters stand here in lower case, as the frame folds keys before it looks them up. "=" is let
  // in beside "+" because Act treats the two alike.
  style.allowedKeys = std::string("s =-+") + static_cast<char>(editors::kEsc) +
                      static_cast<char>(editors::kUp) + static_cast<char>(editors::kDown) +
                      static_cast<char>(editors::kLeft) + static_cast<char>(editors::kRight);
  style.loadBeforeGraphics = false;
  style.closingQuestion = "Picture has been changed. Save to disk before exit? (Y/N)";
  style.questionY = kQuestionY;
  style.programName = "picedit";
  return style;
}

}  // namespace

PictureEditor::PictureEditor(platform::Platform& platform) : frame(platform, Style()) {
  // The block gets its full record length at once, since loading and GetImage write into its bytes
  // in place.
  EditedPicture.block.assign(pictures::kStoneRecordLength, 0);
}

int PictureEditor::Run() {
  return frame.Run(*this);
}

// Takes the picture from the preview on the screen, not from the pixel values, so a change that
// never reached the preview would not be saved.
void PictureEditor::SavePictureFile() {
  platform::Graphics& g = frame.platform.graphics;
  // The header and the pixels; the filler bytes behind them keep what they held.
  g.GetImage(kPreviewX + 1, kPreviewY + 1, kPreviewX + kSize, kPreviewY + kSize,
             EditedPicture.Bytes());
  platform::RecordFile& file = frame.DocumentFile();
  file.Rewrite(kSavePlace);
  pictures::WriteRecordBytes(file, EditedPicture.Bytes(), kSavePlace);
  file.Close(kSavePlace);
}

void PictureEditor::LoadPictureFile() {
  platform::RecordFile& file = frame.DocumentFile();
  file.Reset(kLoadPlace);
  pictures::ReadRecordBytes(file, EditedPicture.Bytes(), kLoadPlace);
  file.Close(kLoadPlace);
}

void PictureEditor::DrawHelpText() {
  platform::Graphics& g = frame.platform.graphics;
  g.SetColor(kWhite);
  g.OutTextXY(300, 8, "Color in use:");
  const char* const help[] = {
      "S          : save picture",
      "Esc        : end program",
      "Space      : put new pixel",
      "Cursorkeys : move the cursor",
      "+ and -    : change the color in use",
  };
  frame.WriteLines(0, 300, help);
}

// Cells count from 1, which leaves a margin one cell wide at the left and top. Bar includes its
// far corner, hence the - 1 that keeps a cell off its neighbour.
void PictureEditor::DrawCell(int x, int y, int colour) {
  platform::Graphics& g = frame.platform.graphics;
  g.SetFillStyle(colour);
  g.Bar(kCellPixels * x, kCellPixels * y, kCellPixels * x + kCellPixels - 1,
        kCellPixels * y + kCellPixels - 1);
}

void PictureEditor::DrawPixelGrid() {
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) {
      DrawCell(x, y, Pixel(x, y));
    }
  }
  // Drawn as the file holds it; never more than the block's own bytes.
  frame.platform.graphics.PutImage(kPreviewX + 1, kPreviewY + 1, EditedPicture.Bytes());
}

// Lets PutImage do the decoding of the block: the colours it left in the preview become the pixel
// values. The preview must therefore have been drawn first.
void PictureEditor::ReadBackPixels() {
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) {
      Pixel(x, y) =
          static_cast<std::uint8_t>(frame.platform.graphics.GetPixel(kPreviewX + x, kPreviewY + y));
    }
  }
}

void PictureEditor::DrawColorSwatch(std::uint8_t colour) {
  platform::Graphics& g = frame.platform.graphics;
  g.SetFillStyle(colour);
  g.Bar(kSwatchLeft, kSwatchTop, kSwatchRight, kSwatchBottom);
  // Colour 0 is black and would not show on a black screen, so the swatch gets a white border.
  if (colour == 0) {
    g.SetColor(kWhite);
    g.Rectangle(kSwatchLeft, kSwatchTop, kSwatchRight, kSwatchBottom);
  }
}

// Wipes the old outline by drawing it in its cell's own colour, then draws the new one. This order
// matters when both are the same cell, as the cursor must end on top. On colour 9 it is white, on
// 10 black.
void PictureEditor::DrawCursor() {
  platform::Graphics& g = frame.platform.graphics;
  const auto outline = [&](int x, int y, int colour) {
    g.SetColor(colour);
    g.Rectangle(kCellPixels * x + 1, kCellPixels * y + 1, kCellPixels * x + 6, kCellPixels * y + 6);
  };
  outline(LastCursorX, LastCursorY, Pixel(LastCursorX, LastCursorY));
  outline(CursorX, CursorY, Pixel(CursorX, CursorY) >= kFirstLightColour ? kBlack : kWhite);
}

void PictureEditor::RememberCursor() {
  LastCursorX = CursorX;
  LastCursorY = CursorY;
}

// Filling the cell paints over the cursor's outline, so the cursor is drawn again at the end.
void PictureEditor::PutNewPixel() {
  Pixel(CursorX, CursorY) = ColorInUse;
  DrawCell(CursorX, CursorY, ColorInUse);
  frame.platform.graphics.PutPixel(kPreviewX + CursorX, kPreviewY + CursorY, ColorInUse);
  DrawCursor();
}

void PictureEditor::DrawDocument() {
  DrawHelpText();
  // The first pass is needed for its preview, from which the pixel values are read back; the
  // second draws the cells by those values.
  DrawPixelGrid();
  ReadBackPixels();
  DrawPixelGrid();
  DrawColorSwatch(ColorInUse);
  DrawCursor();
}

// Checks no bounds: callers must keep the result within 1 to kSize. The cursor is drawn before its
// place is remembered, or the old outline would stay behind.
void PictureEditor::MoveCursor(int dx, int dy) {
  CursorX = static_cast<std::uint8_t>(CursorX + dx);
  CursorY = static_cast<std::uint8_t>(CursorY + dy);
  DrawCursor();
  RememberCursor();
}

// Only Space marks the picture as changed; moving the cursor or choosing a colour alters nothing
// that is saved.
void PictureEditor::Act(editors::KeyCode key) {
  switch (key) {
    case ' ':
      PutNewPixel();
      frame.Changed = true;
      break;
    case editors::kUp:
      if (CursorY >= 2) {
        MoveCursor(0, -1);
      }
      break;
    case editors::kDown:
      if (CursorY <= kSize - 1) {
        MoveCursor(0, 1);
      }
      break;
    case editors::kLeft:
      if (CursorX >= 2) {
        MoveCursor(-1, 0);
      }
      break;
    case editors::kRight:
      if (CursorX <= kSize - 1) {
        MoveCursor(1, 0);
      }
      break;
    case '-':
      // Adding 15 steps back by one without going below zero: 5 gives 20 % 16 = 4, and 0 gives 15.
      ColorInUse = static_cast<std::uint8_t>((ColorInUse + 15) % 16);
      DrawColorSwatch(ColorInUse);
      break;
    case '=':
    case '+':
      ColorInUse = static_cast<std::uint8_t>((ColorInUse + 1) % 16);
      DrawColorSwatch(ColorInUse);
      break;
    default:
      break;
  }
}

// Points in the margin or beyond the last cell are ignored. Otherwise the cursor jumps to the cell
// first, because PutNewPixel paints where the cursor is.
void PictureEditor::PutPixelAt(int x, int y) {
  const int cx = x / kCellPixels;
  const int cy = y / kCellPixels;
  if (x < 0 || y < 0 || cx < 1 || cx > kSize || cy < 1 || cy > kSize) {
    return;
  }
  MoveCursor(cx - CursorX, cy - CursorY);
  PutNewPixel();
  frame.Changed = true;
}

void PictureEditor::OnPointer(const platform::PointerEvent& event) {
  // A drag may go far beyond the screen; farther than any display reaches, a point is taken at
  // that distance, which keeps the way below short and its sums in range.
  constexpr int kFar = 1 << 15;
  const ScreenPoint to{std::clamp(event.x, -kFar, kFar), std::clamp(event.y, -kFar, kFar)};
  // A press starts afresh, so no line is drawn from where the last drag ended; a drag with no
  // earlier point counts as a press.
  if (event.kind == platform::PointerEvent::Kind::kPress || !lastPointer_) {
    PutPixelAt(to.x, to.y);
  } else {
    // The pointer may have jumped several cells since the last event: the straight way
    // between the two, pixel by pixel, gives each cell it crossed once.
    const ScreenPoint from = *lastPointer_;
    // The longer of the two distances, so that one step moves at most one pixel either way. Moving
    // 30 across and 10 down takes 30 steps, and step 15 lies 15 across and 5 down. With no
    // movement the loop, and its division, is skipped.
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    int lastCx = from.x / kCellPixels;
    int lastCy = from.y / kCellPixels;
    for (int i = 1; i <= steps; ++i) {
      // After clamping, a distance can reach 65536, and its product with i 2^32, too much for 32
      // bits.
      const int x = from.x + static_cast<int>(std::int64_t{to.x - from.x} * i / steps);
      const int y = from.y + static_cast<int>(std::int64_t{to.y - from.y} * i / steps);
      if (x / kCellPixels != lastCx || y / kCellPixels != lastCy) {
        lastCx = x / kCellPixels;
        lastCy = y / kCellPixels;
        PutPixelAt(x, y);
      }
    }
  }
  // Kept even when the point lies outside the cells, so a drag that comes back in is followed from
  // its true place.
  lastPointer_ = to;
}

int RunPicedit(platform::Platform& platform) {
  return platform::RunProgram(platform, [&] {
    // Built inside the lambda, so that the editor's construction also runs under RunProgram.
    PictureEditor editor(platform);
    return editor.Run();
  });
}

}  // namespace picedit
