// The editor's actions: their steps and bounds, the redrawn view, the cursor after inserting
// and deleting, what leaves nothing to ask about on leaving, saving, playing, and the keys that
// reach them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scan_codes.h"
#include "tuneedit_rig.h"

namespace tuneedit::rig {
namespace {

namespace scan = platform::scan;

// Saving comes after the last edit, so Esc has nothing to ask and the script needs no answer. A
// script that edits and leaves without s must add one itself.
std::vector<KeyStroke> ThenSave(std::vector<KeyStroke> keys) {
  return Join({keys, Keys("s"), {kEscKey}});
}

// The bound stops the step, not the note of a change: the key leaves tune and screen alone, yet
// Esc still puts the question. Answering n must leave the file byte for byte as it was.
TEST(TuneeditActions, AKeyStoppedByItsBoundDrawsNothingButIsAskedAboutAtEsc) {
  struct Case {
    const char* what;
    Notes notes;
    std::vector<KeyStroke> moves;  // to the note the key acts on
    KeyStroke key;
  };
  // A value already past its bound is neither moved further nor pulled back, as with 65535 Hz
  // above the 20000 limit or 0 ms below the 1 ms limit. Reaching note 200 takes 199 moves, since
  // the cursor starts on note 1.
  const std::vector<Case> cases = {
      {"Up on 20000 Hz", {{20000, 5}}, {}, kUpKey},
      {"Up on 30000 Hz", {{30000, 5}}, {}, kUpKey},
      {"Up on 65535 Hz", {{65535, 5}}, {}, kUpKey},
      {"Up on 20000 Hz as the second note", {{1000, 5}, {20000, 5}}, {kPgDnKey}, kUpKey},
      {"Down on 10 Hz", {{10, 5}}, {}, kDownKey},
      {"Down on 0 Hz", {{0, 5}}, {}, kDownKey},
      {"Right on 25 ms", {{2500, 25}}, {}, kRightKey},
      {"Right on 255 ms", {{2500, 255}}, {}, kRightKey},
      {"Left on 1 ms", {{2500, 1}}, {}, kLeftKey},
      {"Left on 0 ms", {{1000, 0}, {2000, 5}}, {}, kLeftKey},
      {"Ins at 200 notes on note 1", ManyNotes(200), {}, kInsKey},
      {"Ins at 200 notes on note 200", ManyNotes(200), Repeat(199, kPgDnKey), kInsKey},
      {"Del on a single note", {{2500, 5}}, {}, kDelKey},
      {"Backspace on a single note", {{2500, 5}}, {}, kBackspaceKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    const std::string original = FileBytes(c.notes);
    p.WriteFile(original);
    p.keys.Then(c.moves);
    p.keys.Then({c.key});
    p.keys.Then({kEscKey});
    p.keys.Then(Keys("n"));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    // The four steps give four screens: at the start, after the moves, after the key, and with the
    // question up. Comparing screen 2 with screen 1 therefore isolates the one key under test.
    ASSERT_EQ(p.keys.screens().size(), 4u);
    EXPECT_TRUE(SameScreen(p.ScreenAt(2), p.ScreenAt(1)));
    EXPECT_TRUE(SameScreen(p.ScreenAt(3), WithQuestion(p.ScreenAt(2), kTuneQuestion)));
    EXPECT_EQ(p.File(), original);
  }
}

TEST(TuneeditActions, PitchStepsBy10HzAndLengthBy1MsUpToTheirBounds) {
  struct Case {
    const char* what;
    Notes notes;
    std::vector<KeyStroke> keys;
    Notes saved;
  };
  // The bound is tested before the step and the result is not clamped, so a value off the grid can
  // end just past it: 15 Hz goes down to 5, and 19995 Hz goes up to 20005 and then stays. From 30
  // Hz, three presses give 20, 10 and again 10.
  const std::vector<Case> cases = {
      {"Up", {{2500, 5}}, {kUpKey}, {{2510, 5}}},
      {"Down", {{2500, 5}}, {kDownKey}, {{2490, 5}}},
      {"Right", {{2500, 5}}, {kRightKey}, {{2500, 6}}},
      {"Left", {{2500, 5}}, {kLeftKey}, {{2500, 4}}},
      {"Down on 15 Hz", {{15, 5}}, {kDownKey}, {{5, 5}}},
      {"Down from 30 Hz three times", {{30, 5}}, Repeat(3, kDownKey), {{10, 5}}},
      {"Up on 19995 Hz, twice", {{19995, 5}}, Repeat(2, kUpKey), {{20005, 5}}},
      {"Up from 19990 Hz three times", {{19990, 5}}, Repeat(3, kUpKey), {{20000, 5}}},
      {"Right 30 times from 5 ms", {{2500, 5}}, Repeat(30, kRightKey), {{2500, 25}}},
      {"Left 10 times from 5 ms", {{2500, 5}}, Repeat(10, kLeftKey), {{2500, 1}}},
      {"on the note under the cursor",
       {{1000, 5}, {2000, 6}, {3000, 7}},
       {kPgDnKey, kUpKey, kRightKey, kPgDnKey, kDownKey, kPgUpKey, kPgUpKey, kLeftKey},
       {{1000, 4}, {2010, 7}, {2990, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(c.notes);
    p.keys.Then(ThenSave(c.keys));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_EQ(p.File(), FileBytes(c.saved));
  }
}

TEST(TuneeditActions, AnEditRedrawsTheViewOnItsNewScaleAndMarksTheCursorNote) {
  struct Case {
    const char* what;
    Notes notes;
    std::vector<KeyStroke> keys;  // the last one edits
    // A view gives the tune's total length, its highest and lowest pitch, a stroke for each note
    // as left, right and height, then the marks: first where the cursor was before the edit, then
    // where it is now.
    View view;                    // after the edit
    Notes saved;
  };
  // Time is spread over x 0 to 639 and pitch over y 370 (lowest) to 20 (highest), with fractions
  // cut off. After Down on the 1700 Hz note the total is 7 ms, so the strokes meet at 639 * 2 / 7
  // = 182 and 639 * 5 / 7 = 456. The range is now 1000 to 1690, and 1303 Hz lies at 370 - 350 *
  // 303 / 690 = 370 - 153 = 217, where it was at 219 before.
  const std::vector<Case> cases = {
      {"Right lengthens the tune",
       {{1000, 4}, {2000, 5}},
       {kRightKey},
       {10, 2000, 1000, {{0, 319, 370}, {319, 639, 20}}, {{0, 370}, {0, 370}}},
       {{1000, 5}, {2000, 5}}},
      {"Down on the highest note narrows the pitch range",
       kThreeNotes,
       {kPgDnKey, kDownKey},
       {7, 1690, 1000, {{0, 182, 370}, {182, 456, 20}, {456, 639, 217}}, {{182, 20}, {182, 20}}},
       {{1000, 2}, {1690, 3}, {1303, 2}}},
      // The mark where the cursor was blanks the new stroke under it.
      {"Ins puts a copy before the cursor note, which keeps the cursor",
       kThreeNotes,
       {kPgDnKey, kInsKey},
       {10,
        1700,
        1000,
        {{0, 127, 370}, {127, 319, 20}, {319, 511, 20}, {511, 639, 219}},
        {{182, 20}, {127, 20}}},
       {{1000, 2}, {1700, 3}, {1700, 3}, {1303, 2}}},
      {"Del on the last note moves the cursor to the new last note",
       kThreeNotes,
       {kPgDnKey, kPgDnKey, kDelKey},
       {5, 1700, 1000, {{0, 255, 370}, {255, 639, 20}}, {{456, 219}, {255, 20}}},
       {{1000, 2}, {1700, 3}}},
      {"Del on a middle note leaves the cursor on the note behind it",
       kThreeNotes,
       {kPgDnKey, kDelKey},
       {4, 1303, 1000, {{0, 319, 370}, {319, 639, 20}}, {{182, 20}, {319, 20}}},
       {{1000, 2}, {1303, 2}}},
      {"Backspace on the first note",
       kThreeNotes,
       {kBackspaceKey},
       {5, 1700, 1303, {{0, 383, 20}, {383, 639, 370}}, {{0, 370}, {0, 20}}},
       {{1700, 3}, {1303, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(c.notes);
    p.keys.Then(c.keys);
    p.keys.Then(ThenSave({}));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    // Screen 1 is taken after the whole first step, before s. The edit is the last key of that
    // step, so the view holds the marks of the edit and not those of the moves before it.
    EXPECT_TRUE(SameScreen(p.ScreenAt(1), Draw(c.view)));
    EXPECT_EQ(p.File(), FileBytes(c.saved));
  }
}

// The cursor is not in the file, so Up is used to reveal it: the note saved 10 Hz higher is the
// one the cursor was on.
TEST(TuneeditActions, AfterInsertingOrDeletingTheCursorIsOnTheNoteUpThenRaises) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;  // Up follows
    Notes saved;
  };
  // Del leaves the cursor at the same position, now held by the following note, and steps back
  // only when the last note went. Ins leaves it on the first of the two equal notes, so Up changes
  // 1700, 1700 into 1710, 1700, and one PgDn is needed to reach the second.
  const std::vector<Case> cases = {
      {"Del on note 1", {kDelKey}, {{1710, 3}, {1303, 2}}},
      {"Del on note 2", {kPgDnKey, kDelKey}, {{1000, 2}, {1313, 2}}},
      {"Del on the last note", {kPgDnKey, kPgDnKey, kDelKey}, {{1000, 2}, {1710, 3}}},
      {"Del on the last note, then back to note 1",
       {kPgDnKey, kPgDnKey, kDelKey, kPgUpKey},
       {{1010, 2}, {1700, 3}}},
      {"Del twice from the last note", {kPgDnKey, kPgDnKey, kDelKey, kDelKey}, {{1010, 2}}},
      {"Ins on note 2", {kPgDnKey, kInsKey}, {{1000, 2}, {1710, 3}, {1700, 3}, {1303, 2}}},
      {"Ins on the last note, then on to the copy",
       {kPgDnKey, kPgDnKey, kInsKey, kPgDnKey},
       {{1000, 2}, {1700, 3}, {1303, 2}, {1313, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(kThreeNotes);
    p.keys.Then(ThenSave(Join({c.keys, {kUpKey}})));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_EQ(p.File(), FileBytes(c.saved));
  }
}

TEST(TuneeditActions, InsThenDelGivesBackTheTuneAndItsScreen) {
  struct Case {
    const char* what;
    Notes notes;
    std::vector<KeyStroke> moves;
    bool threeNotes;  // then the screen is the start view with the mark on the cursor note
    Mark cursor;
  };
  // Ins leaves the cursor on the first of the pair, so Del takes that one and the other slides
  // into its place; this holds on the last note too. With 199 notes, Ins just reaches the limit of
  // 200 and must still work, here on note 101.
  const std::vector<Case> cases = {
      {"on note 1", kThreeNotes, {}, true, {0, 370}},
      {"on note 2", kThreeNotes, {kPgDnKey}, true, {182, 20}},
      {"on the last note", kThreeNotes, {kPgDnKey, kPgDnKey}, true, {456, 219}},
      {"up to 200 notes and back", ManyNotes(199), Repeat(100, kPgDnKey), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    const std::string original = FileBytes(c.notes);
    p.WriteFile(original);
    p.keys.Then(c.moves);
    p.keys.Then({kInsKey, kDelKey});
    p.keys.Then(ThenSave({}));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_EQ(p.File(), original);
    if (c.threeNotes) {
      EXPECT_TRUE(SameScreen(p.ScreenAt(2), Draw(ThreeNotesView({c.cursor}))));
    }
    // Screen 0 has the cursor on note 1, so it can be matched only when no move came first. The
    // cases with moves rely on the drawn view above, which puts the mark on their own note.
    if (c.moves.empty()) {
      EXPECT_TRUE(SameScreen(p.ScreenAt(2), p.ScreenAt(0)));
    }
  }
}

TEST(TuneeditActions, MovingThePlayingAndSavingLeaveNothingToAskAbout) {
  struct Case {
    const char* what;
    Notes notes;
    std::vector<KeyStroke> keys;  // Esc follows
    bool asked;
  };
  const Notes two = {{1000, 5}, {2000, 6}};
  // What counts is whether an editing key was pressed since the last save, not whether the tune
  // differs: Up then Down gives back the same notes and is still asked about. Saving clears this;
  // moving and playing do not.
  const std::vector<Case> cases = {
      {"PgUp on note 1", two, {kPgUpKey}, false},
      {"PgDn on the last note", two, {kPgDnKey, kPgDnKey}, false},
      {"PgDn on a single note", {{2500, 5}}, {kPgDnKey}, false},
      {"moves back and forth", two, {kPgDnKey, kPgDnKey, kPgUpKey, kPgUpKey, kPgUpKey}, false},
      {"p", two, Keys("pP"), false},
      {"s", two, Keys("s"), false},
      {"an edit, then s", two, Join({{kUpKey}, Keys("s")}), false},
      {"an edit after s, then PgDn and PgUp", two,
       Join({Keys("s"), {kUpKey, kPgDnKey, kPgDnKey, kPgUpKey, kPgUpKey}}), true},
      {"an edit, then p", two, Join({{kRightKey}, Keys("p")}), true},
      {"an edit undone", two, {kUpKey, kDownKey}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(c.notes);
    p.keys.Then(Join({c.keys, {kEscKey}}));
    if (c.asked) {
      p.keys.Then(Keys("n"));
    }
    // Without the question the editor ends with no key left to answer it.
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    // The keys and Esc form one step, with one screen. A second screen exists only if the editor
    // waited again, which is the question waiting for n.
    EXPECT_EQ(p.keys.screens().size(), c.asked ? 2u : 1u);
  }
}

TEST(TuneeditActions, SavingFewerNotesLeavesOnlyThemInTheFile) {
  const Notes nine = ManyNotes(9);
  // The cursor stays on note 1 while the notes behind it move up, so four Dels remove notes 1 to 4
  // and leave 5 to 9.
  const Notes lastFive(nine.begin() + 4, nine.end());
  // The first script saves and then leaves; the second leaves with Esc and answers the question
  // with y. In "\x1by" the hex escape ends before y, which is no hex digit, so the string is Esc
  // and y.
  for (const char* answer : {"s\x1b", "\x1by"}) {
    SCOPED_TRACE(answer[0] == 's' ? "saved with s" : "saved on leaving");
    Tuneedit p;
    p.WriteNotes(nine);
    p.keys.Then(Join({Repeat(4, kDelKey), Keys(answer)}));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    // Five notes of 3 bytes each. The file had 27 bytes, so a save that only wrote over its
    // beginning would leave four old notes behind the new ones.
    EXPECT_EQ(p.File().size(), 15u);
    EXPECT_EQ(p.File(), FileBytes(lastFive));
  }
}

TEST(TuneeditActions, PPlaysTheWholeTuneThenTheSpeakerIsOffAndTheScreenAsItWas) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;
    bool plays;
    bool changes;
  };
  // A second code is matched as a key code before it is taken for a letter: 80 is also the
  // character P, but it acts as Down, changes the tune and so needs an n after Esc. 112, the
  // character p, does play.
  const std::vector<Case> cases = {
      {"p", Keys("p"), true, false},
      {"P", Keys("P"), true, false},
      {"second code 112, folded p", {Ext(112)}, true, false},
      {"second code 80 is Down, not P", {Ext(scan::kDown)}, false, true},
      {"second code 25 (Alt+P)", {Ext(scan::kAltP)}, false, false},
      {"F1 (second code 59)", {Ext(scan::kF1)}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes({{523, 10}, {659, 0}, {784, 7}, {10, 3}});
    p.keys.Then(c.keys);
    p.keys.Then({kEscKey});
    if (c.changes) {
      p.keys.Then(Keys("n"));
    }
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    // A plain number is a pitch sent to the speaker, a number with + is a wait in ms, and the
    // closing 0 turns the speaker off. The note of 0 ms still sends its pitch, while the 10 Hz
    // note shows only its wait of 3.
    const std::vector<std::string> played = {"523", "+10", "659", "+0", "784", "+7", "+3", "0"};
    EXPECT_EQ(p.speaker.log, c.plays ? played : std::vector<std::string>{});
    if (!c.changes) {
      // Nothing drawn, and nothing to ask about.
      EXPECT_TRUE(SameScreen(p.ScreenAt(1), p.ScreenAt(0)));
      EXPECT_EQ(p.keys.screens().size(), 2u);
    }
  }
}

TEST(TuneeditKeys, EachKeyReachesItsActionByItsCode) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;  // s and Esc follow
    Notes saved;
  };
  const Notes two = {{2500, 5}, {1000, 6}};
  // Keys are told apart by number alone, whether it comes as a plain character or as a second
  // code: 14 is Up both as Ctrl+N and as an extended key. Delete shows why order matters, since
  // its code 83 is also the character S. Where a key only moves the cursor, an Up follows so that
  // the saved pitch shows which note it reached.
  const std::vector<Case> cases = {
      {"Down (second code 80)", {kDownKey}, {{2490, 5}, {1000, 6}}},
      {"Shift+Tab (second code 15) as Down", {Ext(scan::kShiftTab)}, {{2490, 5}, {1000, 6}}},
      {"second code 14 as Up", {Ext(14)}, {{2510, 5}, {1000, 6}}},
      {"Ctrl+N (14) as Up", {Key('\x0e')}, {{2510, 5}, {1000, 6}}},
      {"Alt+Q (second code 16) as Left", {Ext(scan::kAltQ)}, {{2500, 4}, {1000, 6}}},
      {"Alt+W (second code 17) as Right", {Ext(scan::kAltW)}, {{2500, 6}, {1000, 6}}},
      {"Delete (second code 83) deletes, not saves", {kDelKey}, {{1000, 6}}},
      {"Alt+T (second code 20) as Del", {Ext(scan::kAltT)}, {{1000, 6}}},
      {"Ctrl+T (20) as Del", {Key('\x14')}, {{1000, 6}}},
      {"Backspace", {kBackspaceKey}, {{1000, 6}}},
      {"second code 8 as Backspace", {Ext(8)}, {{1000, 6}}},
      {"Insert (second code 82)", {kInsKey}, {{2500, 5}, {2500, 5}, {1000, 6}}},
      {"Ctrl+A (1) as Ins", {Key('\x01')}, {{2500, 5}, {2500, 5}, {1000, 6}}},
      {"PgDn (second code 81)", {kPgDnKey, kUpKey}, {{2500, 5}, {1010, 6}}},
      {"Ctrl+C (3) as PgDn", {Key('\x03'), kUpKey}, {{2500, 5}, {1010, 6}}},
      {"PgUp (second code 73)", {kPgDnKey, kPgUpKey, kUpKey}, {{2510, 5}, {1000, 6}}},
      {"Ctrl+B (2) as PgUp", {kPgDnKey, Key('\x02'), kUpKey}, {{2510, 5}, {1000, 6}}},
      {"keys outside the set",
       Join({Keys("xq+-=\r\t aA"),
             {Ext(scan::kF1), Ext(scan::kHome), Ext(scan::kEnd), Ext(scan::kAltS),
              Ext(scan::kAltP)}}),
       two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(two);
    p.keys.Then(ThenSave(c.keys));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_EQ(p.File(), FileBytes(c.saved));
    // No key here may play the tune, not even Alt+P among those outside the set.
    EXPECT_TRUE(p.speaker.log.empty());
  }
}

TEST(TuneeditKeys, ExtendedKeysWithTheCodesOfSAndEscSaveAndEnd) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;  // the whole run: nothing is asked
    Notes file;
  };
  const Notes two = {{2500, 5}, {1000, 6}};
  // Code 115 is the character s and 27 is Esc. If 115 did not save, the Esc after Up would bring
  // the question with no key left to answer it, and the run would not end with 0.
  const std::vector<Case> cases = {
      {"second code 115 saves", {kUpKey, Ext(115), kEscKey}, {{2510, 5}, {1000, 6}}},
      {"second code 27 ends", {Ext(27)}, two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(two);
    p.keys.Then(c.keys);
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_EQ(p.File(), FileBytes(c.file));
  }
}

}  // namespace
}  // namespace tuneedit::rig
