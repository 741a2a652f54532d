#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/rules/game_settings.h"
#include "game/rules/playfield.h"
#include "pictures/picture.h"
#include "platform/graphics.h"
#include "platform/random.h"

namespace game {

class Keyboard;

// A screen position in pixels: x to the right, y downwards from the top-left pixel.
struct Position {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

inline constexpr int kMenuItems = 7;

// Text in the picture font: 12 x 12 pixel cells.
inline constexpr int kCharWidth = 12;
inline constexpr int kLineHeight = 12;

// A cell of the pit is 20 x 20 pixels; neighbours share their border line.
inline constexpr int kCellSize = 20;

// The screen colours the drawing uses.
inline constexpr int kBlack = 0;
inline constexpr int kDarkGrey = 8;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

// The game's one screen: graphics, the fixed layout of its screens, the text cursor, and the
// drawing of text, pit, block, menu frame and title. It reads the pictures, the settings and
// the playfield in place.
class Screen {
 public:
  // Starts graphics (its outcome is not examined: a failure shows at the first drawing) and
  // sets the layout. `random` is the program's generator, used by the title.
  Screen(platform::Graphics& graphics, platform::RandomSource& random,
         const pictures::GamePictures& pictures, const rules::GameSettings& settings,
         const rules::Playfield& playfield);

  // The cursor becomes one of the stored positions; draws nothing.
  void SetCursor(Position position) { cursor = position; }
  // Clears the whole screen to colour 0; the cursor and every other field stay.
  void Clear();
  // Back to the text mode of before graphics.
  void LeaveGraphics();

  // Draws the text from the cursor, one glyph every 12 pixels; the cursor stays. A code
  // outside the font is drawn as a blank.
  void WriteText(std::string_view text);
  // Cursor moves by one character cell; a shown underline follows the cursor.
  void CursorLeft();
  void CursorRight();
  void LineDown();
  void LineUp();
  // Shows the underline at the cursor, erasing it first where it was last drawn.
  void ShowCursor();
  // Erases the underline at the cursor and hides it.
  void HideCursor();

  // The top-left corner of the cell's square.
  [[nodiscard]] Position CellToScreen(const rules::Cell& cell) const;
  // An empty cell as a dark grey outline on black; any other as its stone.
  void DrawCell(const rules::Cell& cell);
  // Every cell of the pit, column after column from the top.
  void DrawField();
  // The stones of the falling block.
  void DrawBlock();
  // The cells under the falling block, drawn empty; the block is not changed.
  void EraseBlock();
  // The pit's left wall, bottom and right wall in yellow.
  void DrawPit();
  // The yellow frame around main-menu item i (0..6), and its removal in black. Other
  // indices draw nothing.
  void HighlightItem(int i);
  void UnhighlightItem(int i);

  // The title picture with thirty stones scattered around it; seeds the generator from the
  // clock first.
  void ShowTitle();

  // The pause screen: a star field spiralling out of the centre until a key is waiting; that
  // key is read and dropped, and the screen is left clear.
  void Pause(Keyboard& keyboard);

  Position cursor;  // where the next text is drawn, its top-left corner
  Position CreditPos{300, 10};
  Position ScorePos{300, 50};
  Position HomePos{0, 0};
  Position BottomPos;
  std::array<Position, kMenuItems> MenuPos = {
      {{372, 105}, {300, 140}, {354, 175}, {312, 210}, {348, 245}, {348, 280}, {396, 315}}};
  std::array<std::int16_t, kMenuItems> MenuWidth = {158, 328, 192, 276, 204, 204, 108};
  Position previousCursor;  // where the underline cursor was last drawn
  Position FieldOrigin{0, -20};
  std::int16_t largestX = 0;
  std::int16_t largestY = 0;
  bool cursorShown = false;

  platform::Graphics& graphics;
  platform::RandomSource& random;
  const pictures::GamePictures& gamePictures;
  const rules::GameSettings& settings;
  const rules::Playfield& playfield;

 private:
  // The pit's horizontal offset: centred in the room of the widest pit.
  [[nodiscard]] int CentringOffset() const;
  // The stone picture of `colour`, or nullptr for a colour that has none.
  [[nodiscard]] const pictures::Picture* StonePicture(std::uint8_t colour) const;
  // The stand-in for a stone without a picture, in the 19 x 19 square from (x, y).
  void DrawSpecialStone(int x, int y);
  void DrawUnderline(Position at, int colour);
  // Erases the underline where it was last drawn and draws it at the cursor.
  void RedrawUnderline();
  void MoveCursor(int dx, int dy);
  void FrameItem(int i, int colour);
};

}  // namespace game
