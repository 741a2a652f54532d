/*
 * Checks the menu in three layers: the option strings alone, the whole menu drawn by DrawMenu, and
 * then the partial redraws that change an option or move the highlight. The drawing tests build a
 * ScreenRig, hand its screen and settings to a Menu, and read the result back from the rig's
 * frame. The redraw tests use no stored picture: they bring one rig to a state step by step, draw
 * the same state at once on a fresh rig, and compare the two screens. DrawMenu comes first on both
 * sides, because DrawOptionLines and the highlight calls work on a menu already drawn.
 */
#include "game/menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/default_pictures.h"
#include "game/screen_rig.h"
#include "support/same_screen.h"

namespace game {
namespace {

using game::Position;
using game::fixtures::GlyphText;
using game::fixtures::ScreenRig;
using testing_support::SameScreen;

// Whether the columns from `from` to the right edge are all black on the glyphs' rows.
bool BlackFrom(const platform::Framebuffer& frame, int from, int y) {
  // A text that ends exactly at the right edge gives `from` = 640, so no column is looked at and
  // the answer is true.
  for (int x = from; x < 640; ++x) {
    for (int dy = 0; dy < game::fixtures::kGlyphHeight; ++dy) {
      if (frame.At(x, y + dy) != 0) {
        return false;
      }
    }
  }
  return true;
}

TEST(OptionLines, TextsAndTheirPadding) {
  struct Case {
    std::string line, expected;
  };
  // The blanks are part of the result. "Full Row" is one letter short of "Full Rows", so the line
  // for 1 gets a blank in front and both are 27 characters long.
  const std::vector<Case> cases = {
      {SoundLine(1), "\x7F Sound is On  \x80"},
      {SoundLine(0), "\x7F Sound is Off \x80"},
      {StartRowsLine(0), "\x7F Start with 0 Full Rows \x80 "},
      {StartRowsLine(1), " \x7F Start with 1 Full Row \x80 "},
      {StartRowsLine(2), "\x7F Start with 2 Full Rows \x80 "},
      {StartRowsLine(14), "\x7F Start with 14 Full Rows \x80 "},
      {ModeLine(rules::PlayMode::kSmall), "\x7F Play in Small Mode  \x80"},
      {ModeLine(rules::PlayMode::kNormal), "\x7F Play in Normal Mode \x80"},
      {ModeLine(rules::PlayMode::kLarge), "\x7F Play in Large Mode  \x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.line, c.expected);
  }
  // One line covers the other wherever the options can go.
  EXPECT_EQ(SoundLine(1).size(), SoundLine(0).size());
  // Only one-digit counts share a length; from 10 on the line is one character longer. Going from
  // 14 to 1 still works: the old \x80 is character 27 of 28, which the shorter line's last blank
  // covers, and character 28 was a blank already.
  for (int n = 0; n <= 9; ++n) {
    EXPECT_EQ(StartRowsLine(static_cast<std::uint8_t>(n)).size(), StartRowsLine(2).size()) << n;
  }
  EXPECT_EQ(ModeLine(rules::PlayMode::kSmall).size(), ModeLine(rules::PlayMode::kNormal).size());
  EXPECT_EQ(ModeLine(rules::PlayMode::kLarge).size(), ModeLine(rules::PlayMode::kNormal).size());
}

TEST(DrawMenu, EveryTextAtItsPlace) {
  ScreenRig rig(rules::PlayMode::kNormal);
  rig.settings.startRows = 3;
  Menu menu(rig.screen, rig.settings);
  menu.DrawMenu();
  const auto& pos = rig.screen.MenuPos;
  struct Line {
    Position at;
    std::string text;
  };
  const std::vector<Line> lines = {
      {pos[0], "Play New Game"},
      {pos[1], "\x7F Start with 3 Full Rows \x80 "},
      {pos[2], "\x7F Sound is On  \x80"},
      {pos[3], "\x7F Play in Normal Mode \x80"},
      {pos[4], "Show Hall of Fame"},
      {pos[5], "Game Instructions"},
      {pos[6], "Exit Game"},
      {rig.screen.CreditPos, kCreditLine},
      {{0, 467}, "(Esc) during game will abort game."},
      {{0, 443}, "Any other key will unlock the pause mode again."},
      {{0, 419}, "When playing, type (P) to pause the game."},
  };
  for (const Line& line : lines) {
    EXPECT_EQ(GlyphText(rig.frame(), line.at, line.text.size(), '?'), line.text) << line.text;
    // Glyphs are 12 pixels apart, so for "Exit Game", 9 characters, the black part must begin 108
    // pixels right of the item's x.
    EXPECT_TRUE(
        BlackFrom(rig.frame(), line.at.x + 12 * static_cast<int>(line.text.size()), line.at.y))
        << line.text;
  }
  // The lines between the help lines stay empty, and no frame is drawn.
  EXPECT_TRUE(BlackFrom(rig.frame(), 0, 431));
  EXPECT_TRUE(BlackFrom(rig.frame(), 0, 455));
  // This is the corner pixel that ShowHighlight turns yellow around an item, here for item 0.
  EXPECT_EQ(rig.At(pos[0].x - 16, pos[0].y - 4), 0);
  // The credit line fits the screen.
  EXPECT_LE(rig.screen.CreditPos.x + 12 * static_cast<int>(std::string(kCreditLine).size()), 640);
}

// After an option change and DrawOptionLines, the screen is exactly the one a fresh DrawMenu
// of the new settings makes: nothing of the old line is left. The game's own font, whose blank
// is black, as on the real screen.
TEST(DrawOptionLines, AChangeLeavesNothingOfTheOldLine) {
  struct Options {
    std::uint8_t startRows, soundOn;
    rules::PlayMode mode;
  };
  struct Change {
    Options from, to;
  };
  // The pairs go both ways, since a longer line hides a shorter one but not the reverse. They
  // cover singular and plural, one and two digits, sound on and off, and the six moves between two
  // different modes.
  const std::vector<Change> changes = {
      {{1, 1, rules::PlayMode::kNormal}, {2, 1, rules::PlayMode::kNormal}},
      {{2, 1, rules::PlayMode::kNormal}, {1, 1, rules::PlayMode::kNormal}},
      {{10, 1, rules::PlayMode::kNormal}, {9, 1, rules::PlayMode::kNormal}},
      {{9, 1, rules::PlayMode::kNormal}, {10, 1, rules::PlayMode::kNormal}},
      {{0, 1, rules::PlayMode::kNormal}, {1, 1, rules::PlayMode::kNormal}},
      {{14, 1, rules::PlayMode::kLarge}, {1, 1, rules::PlayMode::kLarge}},
      {{0, 1, rules::PlayMode::kNormal}, {0, 0, rules::PlayMode::kNormal}},
      {{0, 0, rules::PlayMode::kNormal}, {0, 1, rules::PlayMode::kNormal}},
      {{0, 1, rules::PlayMode::kSmall}, {0, 1, rules::PlayMode::kNormal}},
      {{0, 1, rules::PlayMode::kNormal}, {0, 1, rules::PlayMode::kSmall}},
      {{0, 1, rules::PlayMode::kNormal}, {0, 1, rules::PlayMode::kLarge}},
      {{0, 1, rules::PlayMode::kLarge}, {0, 1, rules::PlayMode::kNormal}},
      {{0, 1, rules::PlayMode::kSmall}, {0, 1, rules::PlayMode::kLarge}},
      {{0, 1, rules::PlayMode::kLarge}, {0, 1, rules::PlayMode::kSmall}},
  };
  // The mode is selected first, so the case's own row count and sound setting stand at the end
  // whatever SelectMode does to them.
  auto apply = [](rules::GameSettings& s, Options o) {
    s.SelectMode(o.mode);
    s.startRows = o.startRows;
    s.soundOn = o.soundOn;
  };
  const pictures::GamePictures font = game::fixtures::DefaultPictures();
  for (const Change& c : changes) {
    // std::to_string takes the 8-bit settings as integers, so a failure shows numbers such as
    // 14/1, not raw characters.
    const std::string name =
        std::to_string(c.from.startRows) + "/" + std::to_string(c.from.soundOn) + "/" +
        std::to_string(rules::ModeIndex(c.from.mode)) + " to " + std::to_string(c.to.startRows) +
        "/" + std::to_string(c.to.soundOn) + "/" + std::to_string(rules::ModeIndex(c.to.mode));
    ScreenRig changed(rules::PlayMode::kNormal, nullptr, font);
    Menu menu(changed.screen, changed.settings);
    apply(changed.settings, c.from);
    menu.DrawMenu();
    // The settings change behind the menu's back, after its first drawing; DrawOptionLines alone
    // has to bring the screen up to date.
    apply(changed.settings, c.to);
    menu.DrawOptionLines();

    ScreenRig fresh(rules::PlayMode::kNormal, nullptr, font);
    Menu freshMenu(fresh.screen, fresh.settings);
    apply(fresh.settings, c.to);
    freshMenu.DrawMenu();
    EXPECT_TRUE(SameScreen(changed.frame(), fresh.frame())) << name;
  }
}

TEST(ShowHighlight, TheFrameMovesFromItemToItem) {
  for (int from = 0; from < game::kMenuItems; ++from) {
    // `to` also takes the value of `from`, so removing a frame and drawing it again on the same
    // item is covered too.
    for (int to = 0; to < game::kMenuItems; ++to) {
      ScreenRig moved(rules::PlayMode::kNormal);
      Menu menu(moved.screen, moved.settings);
      menu.DrawMenu();
      menu.menuIndex = static_cast<std::int8_t>(from);
      menu.ShowHighlight();
      // The old frame must go while menuIndex still names its item; after the next line the old
      // index is lost.
      moved.screen.UnhighlightItem(menu.menuIndex);
      menu.menuIndex = static_cast<std::int8_t>(to);
      menu.ShowHighlight();

      ScreenRig fresh(rules::PlayMode::kNormal);
      Menu freshMenu(fresh.screen, fresh.settings);
      freshMenu.DrawMenu();
      freshMenu.menuIndex = static_cast<std::int8_t>(to);
      freshMenu.ShowHighlight();
      ASSERT_TRUE(SameScreen(moved.frame(), fresh.frame())) << from << " to " << to;
    }
  }
  // The frame is the yellow one around the item.
  ScreenRig rig(rules::PlayMode::kNormal);
  // The comparisons above would also hold if ShowHighlight drew nothing at all, so two fixed
  // pixels, one at the upper left and one at the right side, show that a frame is there and has
  // the right colour.
  Menu menu(rig.screen, rig.settings);
  menu.menuIndex = 4;
  menu.ShowHighlight();
  const Position at = rig.screen.MenuPos[4];
  EXPECT_EQ(rig.At(at.x - 16, at.y - 4), game::kYellow);
  EXPECT_EQ(rig.At(at.x + rig.screen.MenuWidth[4] + 16, at.y + 16), game::kYellow);
}

}  // namespace
}  // namespace game
