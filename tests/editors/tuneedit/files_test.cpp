// The tune file as the editor makes, reads and writes it, the files it will not take as they
// are, and the ends of a run that its file brings about.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tuneedit_rig.h"

namespace tuneedit::rig {
namespace {

// A note takes 3 bytes, two for the frequency and one for the duration. Only whole notes are kept,
// so saving drops 1 or 2 bytes left over at the end: 602 bytes come back as 600.
TEST(TuneeditFile, TunesOfUpTo200WholeNotesAreReadAndSavedAsTheyAre) {
  struct Case {
    const char* what;
    std::string file;
    std::string saved;
  };
  // The lowest and highest values the bytes can hold. The bounds of the editing keys do not apply
  // to what is loaded, so both notes must come back unchanged.
  const std::string two = FileBytes({{0, 0}, {65535, 255}});
  const std::string most = FileBytes(ManyNotes(200));
  const std::vector<Case> cases = {
      {"the new tune", kNewTuneBytes, kNewTuneBytes},
      {"any frequency and duration", two, two},
      {"7 bytes: the seventh is never read", two + "\x7f", two},
      {"200 notes", most, most},
      {"200 notes and 2 bytes", most + "\x01\x02", most},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteFile(c.file);
    p.keys.Then(Keys("s\x1b"));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_EQ(p.text.out.str(), "");
    EXPECT_EQ(p.File(), c.saved);
  }
}

TEST(TuneeditFile, AFileOfMoreThan200NotesIsRefusedBeforeGraphicsAndLeftAsItIs) {
  // 256 notes are tried besides 201 because the low eight bits of 256 are 0: a count cut down to a
  // byte would pass for an empty tune.
  const Notes many = ManyNotes(256);
  const std::string notes201 = FileBytes(Notes(many.begin(), many.begin() + 201));
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"201 notes", notes201},
      {"201 notes and 2 bytes", notes201 + "\x01\x02"},
      {"256 notes", FileBytes(many)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteFile(c.file);
    p.keys.Then({kEscKey});
    EXPECT_EQ(p.Run(), 1);
    const std::string out = p.text.out.str();
    EXPECT_NE(out.find("200"), std::string::npos) << out;
    EXPECT_EQ(p.text.err.str(), "");
    EXPECT_EQ(p.display.opened, 0);
    // Esc is in the script but must not be used: the refusal comes before the editor waits for a
    // key, so no screen is recorded.
    EXPECT_TRUE(p.keys.screens().empty()) << "waited for a key";
    EXPECT_EQ(p.File(), c.file);
  }
}

TEST(TuneeditFile, AFileWithoutAWholeNoteIsShownAsTheNewTuneAndWrittenOnlyWhenSaved) {
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"0 bytes", ""},
      {"1 byte", "\x2a"},
      {"2 bytes", std::string("\xC4\x09", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("left at once");
      // Each half has an editor and a directory of its own, so the save below cannot affect this
      // check. Showing the new tune in place of the short file does not count as a change, and Esc
      // leaves the file as it was.
      Tuneedit p;
      p.WriteFile(c.file);
      p.keys.Then({kEscKey});
      // No question: there is no key left to answer one.
      ASSERT_EQ(p.Run(), 0) << p.text.err.str();
      EXPECT_EQ(p.text.out.str(), "");
      EXPECT_TRUE(SameScreen(p.ScreenAt(0), Draw(NewTuneView())));
      EXPECT_EQ(p.File(), c.file);
    }
    {
      SCOPED_TRACE("saved");
      Tuneedit p;
      p.WriteFile(c.file);
      p.keys.Then(Keys("s\x1b"));
      ASSERT_EQ(p.Run(), 0) << p.text.err.str();
      EXPECT_EQ(p.File(), kNewTuneBytes);
    }
  }
}

TEST(TuneeditFile, ATuneOfNoLengthIsDrawnAtTheLeftEdgeAndSpreadsOnceItHasLength) {
  struct Case {
    const char* what;
    Notes notes;
    View start;
    View lengthened;  // after Right on note 1
    Notes saved;
  };
  // A total of 0 ms gives no scale to divide by, so every stroke starts and ends at x 0. One Right
  // makes the total 1 ms: note 1 then takes 0 to 639, and a second note of 0 ms is a point at 639.
  // A single note has equal highest and lowest pitch and is drawn at 370, the height of the
  // lowest.
  const std::vector<Case> cases = {
      {"two notes of 0 ms",
       {{1000, 0}, {2000, 0}},
       StartView(0, 2000, 1000, {{0, 0, 370}, {0, 0, 20}}, {0, 370}),
       {1, 2000, 1000, {{0, 639, 370}, {639, 639, 20}}, {{0, 370}, {0, 370}}},
       {{1000, 1}, {2000, 0}}},
      {"one note of 0 ms",
       {{2500, 0}},
       StartView(0, 2500, 2500, {{0, 0, 370}}, {0, 370}),
       {1, 2500, 2500, {{0, 639, 370}}, {{0, 370}, {0, 370}}},
       {{2500, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    p.WriteNotes(c.notes);
    p.keys.Then({kRightKey});
    p.keys.Then(Keys("s\x1b"));
    ASSERT_EQ(p.Run(), 0) << p.text.err.str();
    EXPECT_TRUE(SameScreen(p.ScreenAt(0), Draw(c.start)));
    EXPECT_TRUE(SameScreen(p.ScreenAt(1), Draw(c.lengthened)));
    EXPECT_EQ(p.File(), FileBytes(c.saved));
  }
}

TEST(TuneeditFile, AFileThatCannotBeReadOrWrittenStopsWithItsRunTimeError) {
  struct Case {
    const char* what;
    std::function<void(Tuneedit&)> prepare;
    std::vector<KeyStroke> keys;
    int status;
    bool inGraphics;  // else it stops before graphics starts
    bool newFile;
  };
  const std::string tune = FileBytes(kThreeNotes);
  // The tune is read before graphics starts, so status 5 and the failed read (100) stop in text
  // mode. Writing fails with 101 when graphics is already on, and that includes making a new file,
  // which is tried only after y.
  const std::vector<Case> cases = {
      {"a read-only file",
       [](Tuneedit& p) { p.files.MarkReadOnly(kFileName); },
       {},
       5,
       false,
       false},
      {"a read that fails",
       [](Tuneedit& p) { p.files.FailRead(kFileName, 3); },
       {},
       100,
       false,
       false},
      {"a disk that fills up while saving with s",
       [](Tuneedit& p) { p.files.FailWrite(kFileName, 3); }, Join({{kUpKey}, Keys("s")}), 101, true,
       false},
      {"a disk that fills up while saving on leaving",
       [](Tuneedit& p) { p.files.FailWrite(kFileName, 3); }, Join({{kUpKey}, Keys("\x1by")}), 101,
       true, false},
      {"a new file on a full disk", [](Tuneedit& p) { p.files.FailWrite(kFileName, 0); }, Keys("y"),
       101, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tuneedit p;
    if (!c.newFile) {
      p.WriteFile(tune);
    }
    // The fault is set up after the file has been written and before the run, so it meets the
    // editor's own reading and writing.
    c.prepare(p);
    if (!c.keys.empty()) {
      p.keys.Then(c.keys);
    }
    EXPECT_EQ(p.Run(), c.status);
    const std::string err = p.text.err.str();
    EXPECT_TRUE(err.starts_with("Runtime error " + std::to_string(c.status) + " at ")) << err;
    EXPECT_EQ(p.platform.graphics.InGraphicsMode(), c.inGraphics);
    // A run-time error ends the run without closing the display, so a stop in graphics mode leaves
    // that mode on.
    EXPECT_EQ(p.display.closed, 0);
    if (!c.inGraphics) {
      EXPECT_EQ(p.display.opened, 0);
      EXPECT_EQ(p.text.out.str(), "");
    }
    // A failed save must not harm what was there: the old tune stays whole with no other file
    // beside it, and a new file that could not be written leaves nothing behind.
    if (c.newFile) {
      EXPECT_TRUE(p.dir.Entries().empty());
    } else {
      EXPECT_EQ(p.File(), tune);
      EXPECT_EQ(p.dir.Entries(), std::vector<std::string>{kFileName});
    }
  }
}

}  // namespace
}  // namespace tuneedit::rig
