// The frame's two questions as both editors ask them: the offer to make a missing file and the
// question before leaving a changed document. Each table runs on picedit and on tuneedit.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "editors/picedit/picedit_rig.h"
#include "editors/tuneedit/tuneedit_rig.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "support/editor_platform.h"
#include "support/editor_questions.h"
#include "support/key_strokes.h"
#include "support/same_screen.h"

namespace {

using platform::Framebuffer;
using platform::KeyStroke;
using testing_support::EditorPlatform;
using testing_support::Join;
using testing_support::kBackspaceKey;
using testing_support::kDelKey;
using testing_support::kDownKey;
using testing_support::kEscKey;
using testing_support::Key;
using testing_support::Keys;
using testing_support::kPgDnKey;
using testing_support::kPgUpKey;
using testing_support::kRightKey;
using testing_support::kSpaceKey;
using testing_support::kUpKey;
using testing_support::SameScreen;
using testing_support::WithQuestion;

constexpr KeyStroke kEnterKey = KeyStroke::Char(13);

// An editor as the tables need it: its file, a document and the keys that change it.
struct Editor {
  const char* name;
  const char* fileName;
  int (*run)(platform::Platform&);
  std::string made;                  // what a missing file is made as
  std::string original;              // the document the question's cases start on
  std::vector<KeyStroke> edit;       // a change to it
  std::string edited;                // the document after `edit`
  std::vector<KeyStroke> editAgain;  // a further change, after `edit`
  std::string editedAgain;           // the document after both
  std::vector<KeyStroke> idleEdit;   // a change that leaves the document as it was
  std::vector<KeyStroke> noEdit;     // keys that change nothing
  testing_support::ClosingQuestion question;
};

const Editor& Picedit() {
  using namespace picedit::rig;
  static const Editor editor = [] {
    Colours one;
    one.at(1, 1) = 1;
    Colours two = one;
    two.at(2, 1) = 2;
    return Editor{
        "picedit",
        kFileName,
        picedit::RunPicedit,
        AsText(StoneFile(Colours{})),
        AsText(StoneFile(Colours{})),
        Join({Keys("+"), {kSpaceKey}}),
        AsText(StoneFile(one)),
        Join({{kRightKey}, Keys("+"), {kSpaceKey}}),
        AsText(StoneFile(two)),
        // Space on a cell of the colour in use.
        {kSpaceKey},
        // Moves and colour changes.
        Join({{kRightKey, kDownKey, kLeftKey, kUpKey}, Keys("+=-")}),
        testing_support::kPictureQuestion,
    };
  }();
  return editor;
}

const Editor& Tuneedit() {
  using namespace tuneedit::rig;
  static const Editor editor{
      "tuneedit",
      kFileName,
      tuneedit::RunTuneedit,
      kNewTuneBytes,
      FileBytes({{1000, 5}, {2000, 6}}),
      {kUpKey},
      FileBytes({{1010, 5}, {2000, 6}}),
      {kUpKey},
      FileBytes({{1020, 5}, {2000, 6}}),
      // An edit undone.
      {kUpKey, kDownKey},
      // Moves and playing.
      Join({{kPgDnKey, kPgDnKey, kPgUpKey}, Keys("p")}),
      testing_support::kTuneQuestion,
  };
  return editor;
}

// The editor run on its file in a directory of its own, with keys handed over in groups.
struct EditorRun : EditorPlatform {
  explicit EditorRun(const Editor& e) : EditorPlatform(e.fileName), editor(e) {}
  int operator()() { return editor.run(platform); }
  std::string File() const { return dir.Read(editor.fileName); }
  const Editor& editor;
};

std::string Offer(const Editor& e) {
  return std::string("File '") + e.fileName + "' doesn't exist.\nMake this file? (Y/N)\n";
}

// The editor's name in test reports, not its address.
void PrintTo(const Editor* e, std::ostream* os) {
  *os << e->name;
}

class EditorQuestions : public ::testing::TestWithParam<const Editor*> {
 protected:
  const Editor& editor() const { return *GetParam(); }
};

TEST_P(EditorQuestions, AMissingFileIsMadeBeforeTheFirstKeyOnlyAfterYes) {
  const Editor& e = editor();
  struct Case {
    const char* what;
    std::vector<KeyStroke> answer;
    std::vector<KeyStroke> keys;  // once the editor runs; none: the run ends as it waits
    int status;
  };
  const std::vector<KeyStroke> otherKeys = {kEscKey, Key('x'), kEnterKey, kUpKey, kDelKey};
  const std::vector<Case> cases = {
      {"n", Keys("n"), {}, 2},
      {"N", Keys("N"), {}, 2},
      {"Esc, x, Enter, Up, Del, then n", Join({otherKeys, Keys("n")}), {}, 2},
      {"Esc, x, s, then n", Keys("\x1bxsn"), {}, 2},
      {"y, then Esc", Keys("y"), {kEscKey}, 0},
      {"Y, then Esc", Keys("Y"), {kEscKey}, 0},
      {"Esc, x, Enter, Up, Del, then Y", Join({otherKeys, Keys("Y")}), {kEscKey}, 0},
      {"Esc, x, Enter, s, then Y", Keys("\x1bx\rsY"), {kEscKey}, 0},
      {"Esc, x, s, then Y", Keys("\x1bxsY"), {kEscKey}, 0},
      {"y, then s and Esc", Keys("y"), Keys("s\x1b"), 0},
      {"y, then no key", Keys("y"), {}, 125},
  };

  // The made file as the editor shows it when it is there from the start.
  EditorRun there(e);
  there.dir.Write(e.fileName, e.made);
  there.keys.Then({kEscKey});
  ASSERT_EQ(there(), 0) << there.text.err.str();
  const Framebuffer shown = there.keys.screens().at(0);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorRun r(e);
    r.keys.Then(c.answer);
    if (!c.keys.empty()) {
      r.keys.Then(c.keys);
    }
    EXPECT_EQ(r(), c.status) << r.text.err.str();
    EXPECT_EQ(r.text.out.str(), Offer(e));
    EXPECT_EQ(r.text.err.str(), "");
    if (c.status == 2) {
      EXPECT_TRUE(r.dir.Entries().empty());
      EXPECT_EQ(r.display.opened, 0);
      continue;
    }
    // Made at once, so it stays though the editor is left without a save, and read back: graphics
    // starts for making it and again for the editor.
    EXPECT_EQ(r.dir.Entries(), std::vector<std::string>{e.fileName});
    EXPECT_EQ(r.File(), e.made);
    EXPECT_EQ(r.display.opened, 2);
    ASSERT_GE(r.keys.screens().size(), 2u);
    EXPECT_TRUE(SameScreen(r.keys.screens()[1], shown)) << "when the first key is due";
  }
}

TEST_P(EditorQuestions, LeavingAChangedDocumentAsksWhetherToSaveIt) {
  const Editor& e = editor();
  enum Part { kEdit, kEditAgain, kIdleEdit, kNoEdit, kSave, kSaveInCapitals };
  enum Document { kOriginal, kEdited, kEditedAgain };
  struct Case {
    const char* what;
    std::vector<Part> before;       // Esc follows
    std::vector<KeyStroke> answer;  // none: the question may not come
    Document file;
  };
  const std::vector<Case> cases = {
      {"Esc at once", {}, {}, kOriginal},
      {"s without a change", {kSave}, {}, kOriginal},
      {"S without a change", {kSaveInCapitals}, {}, kOriginal},
      {"keys that change nothing", {kNoEdit}, {}, kOriginal},
      {"an edit saved with s", {kEdit, kSave}, {}, kEdited},
      {"an edit saved with S", {kEdit, kSaveInCapitals}, {}, kEdited},
      {"an edit, then n", {kEdit}, Keys("n"), kOriginal},
      {"an edit, then N", {kEdit}, Keys("N"), kOriginal},
      {"an edit, then y", {kEdit}, Keys("y"), kEdited},
      {"an edit, then Y", {kEdit}, Keys("Y"), kEdited},
      {"an edit, then Esc, x, Enter, s, Space and n",
       {kEdit},
       {kEscKey, Key('x'), kEnterKey, Key('s'), kSpaceKey, Key('n')},
       kOriginal},
      {"an edit, then Esc, x, Enter, s, Space and Y",
       {kEdit},
       {kEscKey, Key('x'), kEnterKey, Key('s'), kSpaceKey, Key('Y')},
       kEdited},
      {"an edit, then s, x, Esc and y", {kEdit}, Keys("sx\x1by"), kEdited},
      {"an edit, then Esc, s, p, Backspace and y",
       {kEdit},
       {kEscKey, Key('s'), Key('p'), kBackspaceKey, Key('y')},
       kEdited},
      {"an edit, then Esc, x, Enter, s, c and y", {kEdit}, Keys("\x1bx\rscy"), kEdited},
      {"a change that leaves the document as it was, then n", {kIdleEdit}, Keys("n"), kOriginal},
      {"a change that leaves the document as it was, then N", {kIdleEdit}, Keys("N"), kOriginal},
      {"an edit, s, another edit, then n", {kEdit, kSave, kEditAgain}, Keys("n"), kEdited},
      {"an edit, s, another edit, then y", {kEdit, kSave, kEditAgain}, Keys("y"), kEditedAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorRun r(e);
    r.dir.Write(e.fileName, e.original);
    std::vector<KeyStroke> before;
    for (const Part part : c.before) {
      const std::vector<KeyStroke> keys = part == kEdit        ? e.edit
                                          : part == kEditAgain ? e.editAgain
                                          : part == kIdleEdit  ? e.idleEdit
                                          : part == kNoEdit    ? e.noEdit
                                          : part == kSave      ? Keys("s")
                                                               : Keys("S");
      before.insert(before.end(), keys.begin(), keys.end());
    }
    if (!before.empty()) {
      r.keys.Then(before);
    }
    const bool asked = !c.answer.empty();
    if (asked) {
      r.keys.Then({kEscKey});
      r.keys.Then(c.answer);
    } else {
      // Esc ends the editor at once: the edit after it is never read.
      r.keys.Then(Join({{kEscKey}, e.edit}));
    }
    ASSERT_EQ(r(), 0) << r.text.err.str();

    // The screen as Esc is due; the question, when it comes, is written over it and waits for
    // the answer, with nothing else drawn.
    const std::size_t esc = before.empty() ? 0 : 1;
    const std::vector<Framebuffer>& screens = r.keys.screens();
    ASSERT_EQ(screens.size(), esc + (asked ? 2 : 1));
    const Framebuffer last = asked ? WithQuestion(screens[esc], e.question) : screens[esc];
    if (asked) {
      EXPECT_TRUE(SameScreen(screens[esc + 1], last)) << "when the answer is due";
    }
    EXPECT_TRUE(SameScreen(r.platform.graphics.Frame(), last)) << "at the end";
    EXPECT_EQ(r.display.closed, 1);
    EXPECT_FALSE(r.platform.graphics.InGraphicsMode());

    const std::string& file = c.file == kOriginal ? e.original
                              : c.file == kEdited ? e.edited
                                                  : e.editedAgain;
    EXPECT_EQ(r.File(), file);
    EXPECT_EQ(r.dir.Entries(), std::vector<std::string>{e.fileName});
  }
}

INSTANTIATE_TEST_SUITE_P(BothEditors, EditorQuestions, ::testing::Values(&Picedit(), &Tuneedit()),
                         [](const ::testing::TestParamInfo<const Editor*>& param) {
                           return std::string(param.param->name);
                         });

}  // namespace
