// The tune editor with the mouse, on the headless machine: a click on a note's stroke moves
// the cursor to that note as PgUp and PgDn would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/tuneedit/tune_editor.h"
#include "platform/framebuffer.h"
#include "support/headless_platform.h"
#include "support/same_screen.h"
#include "support/temp_dir.h"
#include "tuneedit_rig.h"

namespace tuneedit {
namespace {

using testing_support::SameScreen;

struct Outcome {
  int status = 0;
  platform::Framebuffer screen;
  std::string file;
  std::string title;
};

// tuneedit run by `script`, a sync after each line, on the three notes: strokes from x = 0 to
// 182 at y = 370, to 456 at y = 20 and to 639 at y = 219.
Outcome RunScript(const std::string& script) {
  testing_support::TempDir dir;
  testing_support::CurrentDirectory here(dir.path());
  dir.Write(rig::kFileName, rig::FileBytes(rig::kThreeNotes));
  std::string paced;
  for (std::size_t start = 0; start < script.size();) {
    const std::size_t end = script.find('\n', start);
    paced += script.substr(start, end - start) + "\nsync\n";
    start = end + 1;
  }
  testing_support::HeadlessPlatform h(paced, rig::kFileName);
  Outcome o;
  o.status = RunTuneedit(h.platform);
  o.screen = h.machine.FinalScreen();
  o.file = dir.Read(rig::kFileName);
  o.title = h.machine.Title();
  EXPECT_EQ(h.err.str(), "");
  return o;
}

TEST(TuneeditMouse, AClickOnAStrokeMovesTheCursorToItsNoteAsTheKeysWould) {
  struct Case {
    const char* what;
    std::string mouse;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {"on the last note's stroke", "click 500 219\n", "key pgdn\nkey pgdn\n"},
      {"on the second, at its start", "click 182 20\n", "key pgdn\n"},
      {"just above the second", "click 300 17\n", "key pgdn\n"},
      {"just below the last, past its end", "click 639 222\n", "key pgdn\nkey pgdn\n"},
      {"back from the last to the first", "key pgdn\nkey pgdn\nclick 90 368\n",
       "key pgdn\nkey pgdn\nkey pgup\nkey pgup\n"},
      {"on the cursor's own note", "click 10 370\n", ""},
      {"after the tune changed", "key ins\nclick 300 20\n", "key ins\nkey pgdn\nkey pgdn\n"},
      {"twice", "click 300 20\nkey up\nclick 600 219\n", "key pgdn\nkey up\nkey pgdn\n"},
      // Off every stroke, and a drag: the cursor stays.
      {"out of the second's reach", "click 300 24\n", ""},
      {"between strokes", "click 300 200\n", ""},
      {"level with the last, left of it", "click 300 219\n", ""},
      {"a drag across a stroke", "drag 500 219\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome byMouse = RunScript(c.mouse + "key esc\nkey n\n");
    const Outcome byKeys = RunScript(c.keys + "key esc\nkey n\n");
    EXPECT_EQ(byMouse.status, 0);
    EXPECT_EQ(byKeys.status, 0);
    EXPECT_TRUE(SameScreen(byMouse.screen, byKeys.screen));
    EXPECT_EQ(byMouse.title, byKeys.title);
    // Up then raises the note under the cursor, and the tune is saved.
    const std::string raise = "key up\nkey s\nkey esc\n";
    EXPECT_TRUE(RunScript(c.mouse + raise).file == RunScript(c.keys + raise).file)
        << "another note raised";
  }
}

// Moving the cursor changes nothing: the title keeps no mark, and Esc asks nothing.
TEST(TuneeditMouse, PickingANoteChangesNothing) {
  const Outcome o = RunScript("click 500 219\nkey esc\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.title, "a.tune - tuneedit");
  EXPECT_TRUE(o.file == rig::FileBytes(rig::kThreeNotes));
}

}  // namespace
}  // namespace tuneedit
