/*
 * Draws the text, pit, block, menu frame and title through platform::Graphics, with pixel
 * positions worked out from a fixed layout. Cells and stones come as copies from the playfield,
 * pass through CellToScreen and end in DrawCell, so drawing leaves the game state alone. The text
 * cursor is a pair of positions, the current one and the one where the underline is to be erased.
 * Colour and fill style persist in the graphics object, so each drawing method sets its own before
 * its shapes.
 */
#include "game/screen.h"

namespace game {

namespace {

// The rectangle no title stone has its top-left corner in, both edges included.
constexpr int kTitleZoneLeft = 140;
constexpr int kTitleZoneRight = 480;
constexpr int kTitleZoneTop = 115;
constexpr int kTitleZoneBottom = 330;
constexpr int kTitleStones = 30;
constexpr Position kTitlePos{175, 145};

bool InTitleZone(int x, int y) {
  return x >= kTitleZoneLeft && x <= kTitleZoneRight && y >= kTitleZoneTop && y <= kTitleZoneBottom;
}

// The widest pit, which the narrower ones are centred in.
constexpr int kWidestPit = 11;

// Position is built with braces, which refuse an implicit narrowing from int, so the conversion is
// made explicit here.
std::int16_t Coordinate(int value) {
  return static_cast<std::int16_t>(value);
}

}  // namespace

Screen::Screen(platform::Graphics& g, platform::RandomSource& r, const pictures::GamePictures& pics,
               const rules::GameSettings& s, const rules::Playfield& field)
    : graphics(g), random(r), gamePictures(pics), settings(s), playfield(field) {
  // Must come before the size is asked for, since the layout below depends on the graphics mode.
  graphics.InitGraph();
  largestX = Coordinate(graphics.GetMaxX());
  largestY = Coordinate(graphics.GetMaxY());
  // One text line above the last pixel row: a largestY of 479 gives 467.
  BottomPos = {0, Coordinate(largestY - 12)};
  cursorShown = false;
  cursor = HomePos;
  previousCursor = HomePos;
}

void Screen::Clear() {
  graphics.ClearViewPort();
}

void Screen::LeaveGraphics() {
  graphics.RestoreCrtMode();
}

// Text

void Screen::WriteText(std::string_view text) {
  int x = cursor.x;
  for (const char ch : text) {
    // A plain char may be signed; without the cast, codes above 127 would turn negative before the
    // range test.
    const auto code = static_cast<std::uint8_t>(ch);
    std::size_t glyph = 0;  // the blank
    if (code >= pictures::kFirstGlyphCode && code <= pictures::kLastGlyphCode) {
      glyph = code - pictures::kFirstGlyphCode;
    }
    graphics.PutImage(x, cursor.y, gamePictures.glyphs[glyph].Bytes());
    x += kCharWidth;
  }
}

// The line lies in the pixel row just below the 12-pixel character cell. For a cursor at (24, 36)
// it runs from (25, 48) to (35, 48).
void Screen::DrawUnderline(Position at, int colour) {
  graphics.SetColor(colour);
  graphics.Line(at.x + 1, at.y + kLineHeight, at.x + kCharWidth - 1, at.y + kLineHeight);
}

void Screen::RedrawUnderline() {
  // Black goes first: when both positions are the same, the other order would wipe out the new
  // underline.
  DrawUnderline(previousCursor, kBlack);
  DrawUnderline(cursor, kYellow);
  previousCursor = cursor;
}

void Screen::MoveCursor(int dx, int dy) {
  // Noted before the cursor changes, so that RedrawUnderline erases at the place being left. The
  // new position is not held to the screen's edges.
  previousCursor = cursor;
  cursor = {Coordinate(cursor.x + dx), Coordinate(cursor.y + dy)};
  if (cursorShown) {
    RedrawUnderline();
  }
}

void Screen::CursorLeft() {
  MoveCursor(-kCharWidth, 0);
}

void Screen::CursorRight() {
  MoveCursor(kCharWidth, 0);
}

void Screen::LineDown() {
  MoveCursor(0, kLineHeight);
}

void Screen::LineUp() {
  MoveCursor(0, -kLineHeight);
}

void Screen::ShowCursor() {
  cursorShown = true;
  RedrawUnderline();
}

void Screen::HideCursor() {
  cursorShown = false;
  DrawUnderline(cursor, kBlack);
}

// Field, block and menu

int Screen::CentringOffset() const {
  // The division comes first, so the offset is in whole cells: 5 columns give 3 cells or 60
  // pixels, 8 columns give 1 cell or 20.
  return (kWidestPit - settings.columns) / 2 * kCellSize;
}

Position Screen::CellToScreen(const rules::Cell& cell) const {
  // Cells count from 1. With the origin at (0, -20) and 11 columns, the cell at column 1, row 1
  // starts at (20, 0), which leaves room at the left for the pit's wall.
  return {Coordinate(kCellSize * cell.column + FieldOrigin.x + CentringOffset()),
          Coordinate(kCellSize * cell.row + FieldOrigin.y)};
}

// A null answer is no error: DrawCell then draws the special stone.
const pictures::Picture* Screen::StonePicture(std::uint8_t colour) const {
  if (colour < 1 || colour > pictures::kStoneCount) {
    return nullptr;
  }
  return &gamePictures.stones[colour];
}

void Screen::DrawSpecialStone(int x, int y) {
  // A white frame round four coloured quarters parted by a white cross.
  constexpr int kLast = 18;  // the square's far edge
  constexpr int kMiddle = 9;
  graphics.SetColor(kWhite);
  graphics.Rectangle(x, y, x + kLast, y + kLast);
  graphics.Line(x + kMiddle, y + 1, x + kMiddle, y + kLast - 1);
  graphics.Line(x + 1, y + kMiddle, x + kLast - 1, y + kMiddle);
  struct Quarter {
    int left, top, colour;
  };
  const Quarter quarters[] = {
      {1, 1, 12}, {kMiddle + 1, 1, 10}, {1, kMiddle + 1, 9}, {kMiddle + 1, kMiddle + 1, 14}};
  for (const Quarter& q : quarters) {
    graphics.SetFillStyle(q.colour);
    // Bars include both edges, so each quarter is 8 pixels wide: 1 to 8 and 10 to 17, on either
    // side of the cross at 9 and inside the frame at 0 and 18.
    graphics.Bar(x + q.left, y + q.top, x + q.left + kMiddle - 2, y + q.top + kMiddle - 2);
  }
}

void Screen::DrawCell(const rules::Cell& cell) {
  const Position at = CellToScreen(cell);
  const int x = at.x;
  const int y = at.y;
  // Only the state decides here; the colour an emptied cell still holds is ignored.
  if (cell.state == rules::CellState::kEmpty) {
    graphics.SetFillStyle(kBlack);
    graphics.Bar(x + 1, y + 1, x + kCellSize - 1, y + kCellSize - 1);
    graphics.SetColor(kDarkGrey);
    graphics.Rectangle(x, y, x + kCellSize, y + kCellSize);
    return;
  }
  // A stone is painted from x + 1 to x + 19 only, so the outline shared with the neighbouring
  // cells stays as it was.
  graphics.SetColor(kBlack);
  graphics.Rectangle(x + 1, y + 1, x + kCellSize - 1, y + kCellSize - 1);
  if (const pictures::Picture* stone = StonePicture(cell.colour)) {
    graphics.PutImage(x + 1, y + 1, stone->Bytes());
  } else {
    DrawSpecialStone(x + 1, y + 1);
  }
}

void Screen::DrawField() {
  for (int column = 1; column <= settings.columns; ++column) {
    for (int row = 1; row <= settings.rows; ++row) {
      DrawCell(playfield.GetCell(row, column));
    }
  }
}

void Screen::DrawBlock() {
  for (int i = 1; i <= settings.blockLength; ++i) {
    DrawCell(playfield.GetStone(i));
  }
}

void Screen::EraseBlock() {
  for (int i = 1; i <= settings.blockLength; ++i) {
    rules::Cell stone = playfield.GetStone(i);
    // Changes the local copy only. The cell is drawn empty whatever the field holds there.
    stone.state = rules::CellState::kEmpty;
    DrawCell(stone);
  }
}

void Screen::DrawPit() {
  const int c = CentringOffset();
  // The walls stand 2 pixels clear of the cells. With 11 columns the cells span x from 20 to 240
  // and the walls are at 18 and 242.
  const int left = FieldOrigin.x + c + 18;
  const int right = FieldOrigin.x + c + kCellSize * (settings.columns + 1) + 2;
  const int bottom = FieldOrigin.y + kCellSize * (settings.rows + 1) + 2;
  const int top = FieldOrigin.y + kCellSize;
  graphics.SetColor(kYellow);
  graphics.Line(left, top, left, bottom);
  graphics.Line(left, bottom, right, bottom);
  graphics.Line(right, bottom, right, top);
}

void Screen::FrameItem(int i, int colour) {
  if (i < 0 || i >= kMenuItems) {
    return;
  }
  const auto index = static_cast<std::size_t>(i);
  const Position at = MenuPos[index];
  const int width = MenuWidth[index];
  graphics.SetColor(colour);
  // Leaves 16 pixels at each side of the text and about 4 above and below. Item 0 at (372, 105),
  // width 158, is framed from (356, 101) to (546, 121).
  graphics.Rectangle(at.x - 16, at.y - 4, at.x + width + 16, at.y + 16);
}

void Screen::HighlightItem(int i) {
  FrameItem(i, kYellow);
}

void Screen::UnhighlightItem(int i) {
  FrameItem(i, kBlack);
}

// Title

void Screen::ShowTitle() {
  graphics.PutImage(kTitlePos.x, kTitlePos.y, gamePictures.title.Bytes());
  random.Randomize();
  for (int n = 0; n < kTitleStones; ++n) {
    int x = 0;
    int y = 0;
    // Draws again until the corner falls outside the title's zone. The zone starts 35 pixels left
    // of the picture and 30 above it, so a stone beginning just outside does not reach the title.
    do {
      // Offsets and ranges keep the stone off the screen's edges: with a largestX of 639, x stays
      // below 599. The screen must measure over 50 pixels each way, or the unsigned range would
      // wrap to a huge one.
      x = 10 + static_cast<int>(random.Random(static_cast<std::uint32_t>(largestX - 50)));
      y = 10 + static_cast<int>(random.Random(static_cast<std::uint32_t>(largestY - 50)));
    } while (InTitleZone(x, y));
    const auto k = static_cast<std::uint8_t>(
        1 + random.Random(static_cast<std::uint32_t>(pictures::kStoneCount)));
    // StonePicture is used without a null test because k starts at 1 and stays within kStoneCount.
    graphics.PutImage(x, y, StonePicture(k)->Bytes());
  }
}

}  // namespace game
