#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "editors/frame/editor_frame.h"
#include "pictures/picture.h"
#include "platform/platform.h"

namespace picedit {

inline constexpr int kSize = 19;  // pixels each way

// Where things stand on the editor's screen.
inline constexpr int kCellPixels = 8;  // cell (x, y) of the grid starts at (8x, 8y)
inline constexpr int kPreviewX = 299;  // pixel (x, y) of the preview is at (299 + x, 149 + y)
inline constexpr int kPreviewY = 149;
inline constexpr int kSwatchLeft = 300;
inline constexpr int kSwatchTop = 18;
inline constexpr int kSwatchRight = 308;
inline constexpr int kSwatchBottom = 26;
inline constexpr int kQuestionY = 400;

// The picture editor: one 19 x 19 picture, magnified eight times in a grid of cells with a
// real-size preview beside it. What is saved is what the preview shows.
class PictureEditor : public editors::Document {
 public:
  explicit PictureEditor(platform::Platform& platform);

  // The whole run, as the frame leads it; answers the exit status of a normal end.
  [[nodiscard]] int Run();

  void MakeNewDocument() override { SavePictureFile(); }
  void LoadDocument() override { LoadPictureFile(); }
  void SaveDocument() override { SavePictureFile(); }
  void DrawDocument() override;
  void Act(editors::KeyCode key) override;
  // A click on a cell moves the cursor there and puts a pixel, as the keys and Space would; a
  // drag does so on every cell the pointer passes over.
  void OnPointer(const platform::PointerEvent& event) override;

  // The preview area captured into the picture and written to the file.
  void SavePictureFile();
  void LoadPictureFile();
  void DrawHelpText();
  // Every cell in its colour, then the picture at the preview's place.
  void DrawPixelGrid();
  // The grid's colours taken from the preview on the screen.
  void ReadBackPixels();
  void DrawColorSwatch(std::uint8_t colour);
  // Erases the cursor where it was last drawn and draws it at the cursor's cell.
  void DrawCursor();
  void RememberCursor();
  void PutNewPixel();

  // The grid's colour of cell (x, y), both 1..19.
  [[nodiscard]] std::uint8_t& Pixel(int x, int y) {
    return PixelGrid[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)];
  }

  editors::EditorFrame frame;
  pictures::Picture EditedPicture;
  std::array<std::array<std::uint8_t, kSize>, kSize> PixelGrid{};  // [y - 1][x - 1]
  std::uint8_t CursorX = 1;
  std::uint8_t CursorY = 1;
  std::uint8_t LastCursorX = 1;
  std::uint8_t LastCursorY = 1;
  std::uint8_t ColorInUse = 0;

 private:
  void DrawCell(int x, int y, int colour);
  void MoveCursor(int dx, int dy);
  // Puts a pixel on the cell at screen pixel (x, y), if there is one there.
  void PutPixelAt(int x, int y);

  struct ScreenPoint {
    int x;
    int y;
  };
  std::optional<ScreenPoint> lastPointer_;  // where the last click or drag was
};

// The program: picedit FILE.
[[nodiscard]] int RunPicedit(platform::Platform& platform);

}  // namespace picedit
