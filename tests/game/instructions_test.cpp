/*
 * Checks the instruction pages twice, first as data and then as drawn. The InstructionPages tests
 * compare the page lines with expected layouts, titles, prompts and size limits. The
 * ShowInstructions tests run the real screen, keyboard and menu in a Rig whose keys are scripted,
 * and compare each recorded picture with the same page data through ShowsPage. After the last page
 * the picture must equal the menu screen drawn by a second, fresh Rig.
 */
#include "game/instructions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/keyboard.h"
#include "game/screen_rig.h"
#include "platform/file_service.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "support/field_text.h"
#include "support/menu_screen.h"
#include "support/same_screen.h"
#include "support/stepped_keys.h"
#include "support/test_platform.h"

namespace game {
namespace {

using game::fixtures::GlyphText;
using platform::Framebuffer;
using platform::KeyStroke;
using testing_support::SameScreen;

// One entry of a page's layout: a line word for word, or a paragraph of `lines` lines in the
// game's own words (no text given).
struct Expected {
  // Applies to the first line of a paragraph only; its other lines must have no empty lines before
  // them.
  int emptyLinesBefore;
  int lines;
  // When empty, the words are not compared, only the number of lines and their spacing.
  std::string_view text;
};

constexpr Expected Line(int emptyLinesBefore, std::string_view text) {
  return {emptyLinesBefore, 1, text};
}
constexpr Expected Paragraph(int emptyLinesBefore, int lines) {
  return {emptyLinesBefore, lines, {}};
}

constexpr std::string_view kTitle = "              Tolvo Game Instructions";
constexpr std::string_view kNextScreen = "  Press any key to show the next instruction screen.";

// The index here is also the index into InstructionPages(), so the order matters. Pages 5 and 6
// have no layout and are checked by name and prompt further down.
const std::array<std::vector<Expected>, 4> kLayouts = {{
    {Line(1, kTitle), Line(5, "     Warning : the game you are about to play is"),
     Line(0, "      highly addictive. Use it at your own risk."), Paragraph(1, 7), Paragraph(1, 8),
     Paragraph(1, 6), Line(5, kNextScreen)},
    {Line(0, kTitle), Paragraph(2, 3), Paragraph(1, 8), Paragraph(1, 5), Paragraph(1, 3),
     Paragraph(1, 4), Paragraph(1, 4), Line(3, kNextScreen)},
    {Line(0, kTitle), Paragraph(6, 6), Paragraph(1, 4), Paragraph(1, 6), Paragraph(1, 6),
     Line(6, "       Press any key to see the game controls.")},
    {Line(0, "               Tolvo Game Controls"), Line(3, "                UP/DOWN cursor keys"),
     Line(1, "  will cycle the colors up & down through the block"),
     Line(3, "               LEFT/RIGHT cursor keys"),
     Line(1, "will move the block left and right through the field"),
     Line(3, "                        SPACE"),
     Line(1, "      immediately drops the block to the bottom"),
     Line(3, "                          P"), Line(1, "             puts the game in pause mode"),
     Line(3, "                       ESCAPE"),
     Line(1, "      when playing a game terminates the game;"),
     Line(0, "          when in main menu exits the game"),
     Line(4, "      Tolvo was made in 2026 by The Tolvo Team"),
     Line(2, "      Press any key to see the acknowledgements.")},
}};

TEST(InstructionPages, RulesAndControlsFollowTheirLayout) {
  for (std::size_t p = 0; p < kLayouts.size(); ++p) {
    const std::vector<PageLine>& page = InstructionPages()[p];
    std::size_t i = 0;
    for (const Expected& e : kLayouts[p]) {
      // k restarts with each entry while i runs on through the whole page. Paragraph(1, 7), for
      // example, expects 1 empty line before its first line and 0 before the other six.
      for (int k = 0; k < e.lines; ++k, ++i) {
        // Has to be an ASSERT: the lines below index the page with i, so a page that is too short
        // must end the test here.
        ASSERT_LT(i, page.size()) << "page " << p + 1 << " ends early";
        EXPECT_EQ(page[i].emptyLinesBefore, k == 0 ? e.emptyLinesBefore : 0)
            << "page " << p + 1 << ", line " << i + 1;
        if (!e.text.empty()) {
          EXPECT_EQ(page[i].text, e.text) << "page " << p + 1 << ", line " << i + 1;
        }
      }
    }
    // By now i is the number of lines in the layout, so a difference means the page goes on after
    // its last expected line.
    EXPECT_EQ(i, page.size()) << "page " << p + 1 << " has lines beyond its layout";
  }
}

// The space after each line keeps words apart, and lets a name of two words be found when it is
// broken across lines, as long as the second line has no leading spaces.
std::string Joined(const std::vector<PageLine>& page) {
  std::string all;
  for (const PageLine& line : page) {
    all += std::string(line.text) + ' ';
  }
  return all;
}

// Whether the leading spaces put the rest of the line about in the middle of a page line.
bool Centred(std::string_view line) {
  // The line needs at least one character that is not a space; otherwise this is npos and the
  // arithmetic below means nothing.
  const std::size_t spaces = line.find_first_not_of(' ');
  const std::size_t ideal = (kMaxPageLineLength - (line.size() - spaces)) / 2;
  // Allows two columns either way. The 2 is added on both sides because the values are unsigned,
  // and ideal - 2 would wrap round for an ideal below 2.
  return spaces + 2 >= ideal && spaces <= ideal + 2;
}

TEST(InstructionPages, AcknowledgementsAndAuthorsPage) {
  struct Case {
    // Counts from 0, while the failure messages count from 1.
    std::size_t page;
    std::string_view prompt;
    std::vector<std::string_view> named;
  };
  const std::vector<Case> cases = {
      {4,
       "      Press any key to see the author's page.",
       {"Acknowledgements", "SDL", "GNU", "CMake", "picedit", "tuneedit"}},
      {5,
       "      Press any key to return to the main menu.",
       {"The Tolvo Team", "MIT licence", "LICENSE", "tolvo-team@example.org"}},
  };
  for (const Case& c : cases) {
    const std::vector<PageLine>& page = InstructionPages()[c.page];
    // With two lines or more, the title and the prompt are different lines, and front() and back()
    // are valid.
    ASSERT_GE(page.size(), 2u);
    // A title at the top, centred by its leading spaces, and the prompt at the bottom.
    EXPECT_EQ(page.front().emptyLinesBefore, 0);
    EXPECT_TRUE(Centred(page.front().text)) << page.front().text;
    EXPECT_EQ(page.back().text, c.prompt);
    EXPECT_TRUE(Centred(page.back().text)) << page.back().text;
    EXPECT_GT(page.back().emptyLinesBefore, 0);
    // Several paragraphs between them, each after empty lines.
    int paragraphs = 0;
    // Leaves out the title and the prompt. Only the first line of a paragraph has empty lines
    // before it, so counting such lines counts paragraphs.
    for (std::size_t i = 1; i + 1 < page.size(); ++i) {
      paragraphs += page[i].emptyLinesBefore > 0 ? 1 : 0;
    }
    EXPECT_GE(paragraphs, 3) << "page " << c.page + 1;
    const std::string all = Joined(page);
    for (std::string_view name : c.named) {
      EXPECT_NE(all.find(name), std::string::npos) << "page " << c.page + 1 << ": " << name;
    }
  }
}

TEST(InstructionPages, EveryLineFitsTheFontAndEveryPageTheScreen) {
  for (std::size_t p = 0; p < InstructionPages().size(); ++p) {
    const std::vector<PageLine>& page = InstructionPages()[p];
    int rows = 0;
    for (const PageLine& line : page) {
      EXPECT_GE(line.emptyLinesBefore, 0);
      EXPECT_FALSE(line.text.empty()) << "page " << p + 1;
      EXPECT_LE(line.text.size(), kMaxPageLineLength) << line.text;
      EXPECT_NE(line.text.back(), ' ') << line.text;
      for (char ch : line.text) {
        // A code above 127 fails whether char is signed or not: it is either negative or greater
        // than 126.
        EXPECT_TRUE(ch >= 32 && ch <= 126) << "code " << int{ch} << " in " << line.text;
      }
      // A line takes its own row besides the empty ones. The first layout adds up to 39 rows,
      // which is 468 pixels at 12 pixels a row.
      rows += line.emptyLinesBefore + 1;
    }
    EXPECT_LE(rows * game::kLineHeight, platform::kScreenHeight) << "page " << p + 1;
    EXPECT_NE(page.back().text.find("Press any key"), std::string_view::npos) << "page " << p + 1;
  }
}

// The game's screen, keyboard and menu over a platform whose keys come a group at a time,
// with a few stones in a Normal pit and the frame around "Game Instructions".
struct Rig {
  Rig()
      : platform(platform::Backend{display, keys, speaker, clock, disk, text}, ""),
        pictures(game::fixtures::SyntheticPictures()),
        settings(testing_support::ModeSettings(rules::PlayMode::kNormal)),
        field(settings, platform.random),
        screen(platform.graphics, platform.random, pictures, settings, field),
        keyboard(platform.keyboard),
        menu(screen, settings) {
    // The tests read the pictures seen at the key waits back through keys.screens().
    keys.Watch(platform.graphics);
    settings.startRows = 2;
    testing_support::SetBottomRows(field, settings, {"1...2..", "3456123"});
    menu.menuIndex = kInstructionsItem;
  }

  void DrawMenuScreen() { testing_support::DrawMenuScreen(screen, menu); }

  int Run() {
    // The menu is drawn first, so that a page which fails to clear it leaves pixels that ShowsPage
    // finds.
    DrawMenuScreen();
    // The status is 0 once ShowInstructions returns, and 125 when it still waits after the
    // scripted keys have run out.
    return platform::RunProgram(platform, [&] {
      ShowInstructions(screen, keyboard, menu);
      return 0;
    });
  }

  // The order of the members matters, as C++ constructs them in this order: the devices before the
  // platform, and the platform, pictures, settings and field before the screen that is built from
  // them.
  testing_support::TestDisplay display;
  testing_support::SteppedKeys keys;
  testing_support::LoggingSpeaker speaker;
  testing_support::FakeClock clock;
  testing_support::CapturedText text;
  platform::DiskFileService disk;
  platform::Platform platform;
  pictures::GamePictures pictures;
  rules::GameSettings settings;
  rules::Playfield field;
  game::Screen screen;
  game::Keyboard keyboard;
  Menu menu;
};

// The menu screen as a fresh rig draws it.
Framebuffer MenuScreen() {
  Rig fresh;
  fresh.DrawMenuScreen();
  return fresh.platform.graphics.Frame();
}

// The screen shows `page` from the top, each line from the left edge and 12 pixels below the
// one before, and nothing else.
::testing::AssertionResult ShowsPage(const Framebuffer& frame, const std::vector<PageLine>& page) {
  // Marks the pixels that belong to a line's character cells; the pass at the end demands colour 0
  // everywhere else.
  std::vector<std::vector<bool>> text(platform::kScreenHeight,
                                      std::vector<bool>(platform::kScreenWidth, false));
  int y = 0;
  for (const PageLine& line : page) {
    // On the first page the title has one empty line before it and stands at y 12. That leaves y
    // at 24, and five more empty lines put the warning at y 84.
    y += line.emptyLinesBefore * game::kLineHeight;
    const std::string shown =
        GlyphText(frame, {0, static_cast<std::int16_t>(y)}, line.text.size(), '?');
    if (shown != line.text) {
      return ::testing::AssertionFailure()
             << "at y " << y << " \"" << shown << "\" instead of \"" << line.text << "\"";
    }
    // Only the height of a glyph is marked, so any rows left between it and the next line must be
    // blank too.
    for (int dy = 0; dy < game::fixtures::kGlyphHeight; ++dy) {
      for (std::size_t x = 0; x < line.text.size() * game::kCharWidth; ++x) {
        text[static_cast<std::size_t>(y + dy)][x] = true;
      }
    }
    y += game::kLineHeight;
  }
  for (int py = 0; py < platform::kScreenHeight; ++py) {
    for (int px = 0; px < platform::kScreenWidth; ++px) {
      if (!text[static_cast<std::size_t>(py)][static_cast<std::size_t>(px)] &&
          frame.At(px, py) != 0) {
        return ::testing::AssertionFailure() << "colour " << int{frame.At(px, py)} << " at (" << px
                                             << ", " << py << ") outside the lines";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Every kind of key turns one page, Esc too: letters, Enter, space and extended keys.
TEST(ShowInstructions, EachPageStaysUntilAKeyThenTheMenuComesBack) {
  const std::vector<KeyStroke> turns = {KeyStroke::Char(game::kEsc),
                                        KeyStroke::Char('a'),
                                        KeyStroke::Char(game::kEnter),
                                        KeyStroke::Char(' '),
                                        KeyStroke::Extended(platform::scan::kUp),
                                        KeyStroke::Char('P')};
  Rig rig;
  for (KeyStroke key : turns) {
    // Each key is a group of its own, so one picture is recorded for each page before its key
    // arrives.
    rig.keys.Then({key});
  }
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_EQ(rig.keys.screens().size(), std::size_t{kInstructionPages});
  for (std::size_t p = 0; p < rig.keys.screens().size(); ++p) {
    EXPECT_TRUE(ShowsPage(rig.keys.screens()[p], InstructionPages()[p])) << "page " << p + 1;
  }
  EXPECT_TRUE(SameScreen(rig.platform.graphics.Frame(), MenuScreen()));
}

// Keys typed before a page is shown are kept: n keys typed ahead turn n pages at once.
TEST(ShowInstructions, KeysTypedAheadTurnPages) {
  for (int n = 0; n <= kInstructionPages; ++n) {
    Rig rig;
    // All n keys form one group. The first picture is taken before it arrives and the second at
    // the next wait, when n pages have been turned: with n = 2 it shows InstructionPages()[2], the
    // third page.
    rig.keys.Then(std::vector<KeyStroke>(static_cast<std::size_t>(n), KeyStroke::Char(game::kEsc)));
    const int status = rig.Run();
    if (n < kInstructionPages) {
      EXPECT_EQ(status, 125) << n;
      ASSERT_EQ(rig.keys.screens().size(), 2u) << n;
      EXPECT_TRUE(ShowsPage(rig.keys.screens()[1], InstructionPages()[static_cast<std::size_t>(n)]))
          << n << " keys";
    } else {
      EXPECT_EQ(status, 0);
      // The single group was enough to leave the last page, so no second wait took a picture.
      EXPECT_EQ(rig.keys.screens().size(), 1u);
      EXPECT_TRUE(SameScreen(rig.platform.graphics.Frame(), MenuScreen()));
    }
  }
}

}  // namespace
}  // namespace game
