// What the editor shows: the tune as strokes, the labels, the help lines and the cursor mark.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tuneedit_rig.h"

namespace tuneedit::rig {
namespace {

TEST(TuneeditScreen, ANewFileShowsOneLightGreenStrokeAcrossTheScreen) {
  Tuneedit p;
  p.keys.Then(Keys("y"));
  p.keys.Then({kEscKey});
  // Nothing changed: Esc ends at once, with no question waiting for a key.
  ASSERT_EQ(p.Run(), 0) << p.text.err.str();
  EXPECT_EQ(p.text.out.str(), Offer());
  ASSERT_EQ(p.keys.screens().size(), 2u);
  EXPECT_TRUE(SameScreen(p.ScreenAt(1), Draw(NewTuneView())));
  EXPECT_EQ(p.File(), kNewTuneBytes);
  EXPECT_FALSE(p.platform.graphics.InGraphicsMode());
}

TEST(TuneeditScreen, NotesAreStrokesInAlternatingColoursScaledToTheWholeView) {
  struct Case {
    const char* what;
    Notes notes;
    View view;
  };
  const std::vector<Case> cases = {
      {"three pitches, positions truncated", kThreeNotes, ThreeNotesView({{600, 0}, {0, 370}})},
      {"one pitch, all at the bottom",
       {{500, 3}, {500, 3}, {500, 3}},
       StartView(9, 500, 500, {{0, 213, 370}, {213, 426, 370}, {426, 639, 370}}, {0, 370})},
      {"the first note the highest",
       {{2400, 4}, {1000, 5}},
       StartView(9, 2400, 1000, {{0, 284, 20}, {284, 639, 370}}, {0, 20})},
      {"pitches beyond 32767 Hz and 0 Hz",
       {{40000, 3}, {0, 3}, {65535, 3}},
       StartView(9, 65535, 0, {{0, 213, 157}, {213, 426, 370}, {426, 639, 20}}, {0, 157})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(c.notes);
    p.keys.Then({kEscKey});
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_TRUE(SameScreen(p.ScreenAt(0), Draw(c.view)));
  }
}

TEST(TuneeditScreen, TheLastStrokeEndsAtTheRightEdgeWhateverTheTotalAndRange) {
  // The scale is 639 / total, so the end of the tune falls on x = 639. In floating point
  // total * (639 / total) comes out just below 639 for totals such as 19, 38, 76, 152 and 293.
  struct Case {
    Notes notes;
    int y;  // of the last stroke
  };
  const std::vector<Case> cases = {
      {{{2500, 1}}, 370},
      {{{2500, 5}}, 370},
      {{{2500, 7}}, 370},
      {{{2500, 19}}, 370},
      {{{2500, 38}}, 370},
      {{{2500, 76}}, 370},
      {{{2500, 152}}, 370},
      {{{2500, 255}}, 370},
      {{{1000, 255}, {2000, 38}}, 20},
      {ManyNotes(200), 234},
      // A range of 170 Hz, where 350 / range rounds down, still puts the highest on y = 20.
      {{{1000, 5}, {1170, 5}}, 20},
      {{{1000, 5}, {1079, 5}}, 20},
  };
  for (const Case& c : cases) {
    int total = 0;
    for (const Note& n : c.notes) {
      total += n.duration;
    }
    SCOPED_TRACE("a tune of " + std::to_string(total) + " ms");
    Tuneedit p;
    p.WriteNotes(c.notes);
    p.keys.Then({kEscKey});
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    const int colour = c.notes.size() % 2 == 1 ? 10 : 14;
    EXPECT_EQ(p.ScreenAt(0).At(639, c.y), colour);
  }
}

TEST(TuneeditScreen, TheCursorMarkMovesFromNoteToNoteAndOnlyTheLastMarkShows) {
  struct Case {
    const char* what;
    Notes notes;
    std::vector<KeyStroke> keys;  // one at a time
    View start;                   // whose marks grow by one with each key
    std::vector<Mark> marks;      // where the mark is after each key
  };
  const std::vector<Case> cases = {
      {"PgDn twice and back on three notes",
       kThreeNotes,
       {kPgDnKey, kPgDnKey, kPgUpKey, kPgUpKey},
       ThreeNotesView({{600, 0}, {0, 370}}),
       // Each move adds the duration of the note it leaves, or takes away the one it reaches.
       {{182, 20}, {456, 219}, {182, 20}, {0, 370}}},
      {"PgDn on two notes of one pitch",
       {{1000, 4}, {1000, 5}},
       {kPgDnKey, kPgUpKey},
       StartView(9, 1000, 1000, {{0, 284, 370}, {284, 639, 370}}, {0, 370}),
       {{284, 370}, {0, 370}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(c.notes);
    for (const KeyStroke& key : c.keys) {
      p.keys.Then({key});
    }
    p.keys.Then({kEscKey});
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    View view = c.start;
    EXPECT_TRUE(SameScreen(p.ScreenAt(0), Draw(view)));
    for (std::size_t i = 0; i < c.marks.size(); ++i) {
      SCOPED_TRACE("after key " + std::to_string(i + 1));
      view.marks.push_back(c.marks[i]);
      EXPECT_TRUE(SameScreen(p.ScreenAt(i + 1), Draw(view)));
    }
  }
}

}  // namespace
}  // namespace tuneedit::rig
