// Putting pixels, the keys that reach the editor's actions, saving and the question on leaving.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picedit_rig.h"

namespace picedit::rig {
namespace {

TEST(PiceditEditing, SpacePutsTheColourInUseIntoTheGridThePreviewAndTheSave) {
  Picedit p;
  Colours colours = AllColours();
  p.WriteFile(StoneFile(colours));
  p.keys.Then(Join({Keys("----"), {kSpaceKey}}));                                // 12 at (1, 1)
  p.keys.Then(Join({{kRightKey, kDownKey}, Repeat(8, Key('-')), {kSpaceKey}}));  // 4 at (2, 2)
  p.keys.Then(Join({Keys("s"), {kEscKey}}));
  ASSERT_EQ(p.Run(), 0) << p.text.err.str();

  colours.at(1, 1) = 12;
  EXPECT_TRUE(ShowsPicture(p.keys.screens().at(1), colours, 1, 1));
  colours.at(2, 2) = 4;
  EXPECT_TRUE(ShowsPicture(p.keys.screens().at(2), colours, 2, 2));
  EXPECT_EQ(p.File(), StoneFile(colours));
}

TEST(PiceditEditing, KeysReachTheActionsByTheirCodeWhateverKeyGivesIt) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;  // Esc follows
    int x, y, colour;             // the one pixel the saved file has changed
  };
  const std::vector<Case> cases = {
      {"s saves", Join({Keys("+"), {kSpaceKey}, Keys("s")}), 1, 1, 1},
      {"S in capitals saves", Join({Keys("+"), {kSpaceKey}, Keys("S")}), 1, 1, 1},
      {"Delete (second code 83, folded to s) saves", Join({Keys("+"), {kSpaceKey, Ext(83)}}), 1, 1,
       1},
      {"F3 (second code 61, =) raises the colour", Join({{Ext(61), kSpaceKey}, Keys("s")}), 1, 1,
       1},
      {"Shift+Tab (second code 15) moves down", Join({Keys("+"), {Ext(15), kSpaceKey}, Keys("s")}),
       1, 2, 1},
      {"other keys are dropped", Join({Keys("+xq\r\b"), {Ext(59), Ext(71), kSpaceKey}, Keys("s")}),
       1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picedit p;
    p.WriteFile(StoneFile(Colours{}));
    p.keys.Then(Join({c.keys, {kEscKey}}));
    // Status 0 with no keys left: saved, so no question on leaving.
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    Colours saved;
    saved.at(c.x, c.y) = static_cast<std::uint8_t>(c.colour);
    EXPECT_EQ(p.File(), StoneFile(saved));
  }
}

constexpr const char* kQuestion = "Picture has been changed. Save to disk before exit? (Y/N)";

// Rows 400..407 of the screen: the closing question, or nothing.
::testing::AssertionResult QuestionRow(const Framebuffer& f, bool asked) {
  CleanScreen clean;
  if (asked) {
    clean.g.SetColor(15);
    clean.g.OutTextXY(0, 400, kQuestion);
  }
  for (int y = 400; y < 408; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (f.At(x, y) != clean.g.Frame().At(x, y)) {
        return ::testing::AssertionFailure()
               << (asked ? "the question is not" : "something is") << " at (0, 400)";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PiceditEditing, LeavingAChangedPictureAsksWhetherToSaveIt) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;  // Esc follows
    const char* answer;
    bool asked;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"Space on a cell of the colour in use, then n", {kSpaceKey}, "n", true, false},
      {"Space, then N", {kSpaceKey}, "N", true, false},
      {"a changed pixel, then y", Join({Keys("+"), {kSpaceKey}}), "y", true, true},
      {"a changed pixel, then Y", Join({Keys("+"), {kSpaceKey}}), "Y", true, true},
      {"other keys than y and n at the question", Join({Keys("+"), {kSpaceKey}}), "sx\x1by", true,
       true},
      {"a change saved with s", Join({Keys("+"), {kSpaceKey}, Keys("s")}), "", false, true},
      {"moves and colour changes only",
       Join({{kRightKey, kDownKey, kLeftKey, kUpKey}, Keys("+=-")}), "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picedit p;
    const std::vector<std::uint8_t> original = StoneFile(Colours{});
    p.WriteFile(original);
    p.keys.Then(Join({c.keys, {kEscKey}}));
    if (c.asked) {
      p.keys.Then(Keys(c.answer));
    }
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    if (c.asked) {
      // The question waited for the answer, with nothing else drawn.
      ASSERT_EQ(p.keys.screens().size(), 2u);
      EXPECT_TRUE(QuestionRow(p.keys.screens()[1], true));
    } else {
      EXPECT_TRUE(QuestionRow(p.Screen(), false));
    }
    EXPECT_FALSE(p.platform.graphics.InGraphicsMode());
    Colours changed;
    changed.at(1, 1) = 1;
    EXPECT_EQ(p.File(), c.saved ? StoneFile(changed) : original);
  }
}

}  // namespace
}  // namespace picedit::rig
