// The picture editor with the mouse, on the headless machine: a click or a drag does what
// moving there by keys and pressing Space does.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editors/picedit/picture_editor.h"
#include "picedit_rig.h"
#include "platform/framebuffer.h"
#include "platform/headless/runner.h"
#include "support/headless_platform.h"
#include "support/same_screen.h"
#include "support/temp_dir.h"

namespace picedit {
namespace {

using testing_support::SameScreen;

struct Outcome {
  // What a run leaves behind: a test compares two of these to show that two scripts come to the
  // same end.
  int status = 0;
  platform::Framebuffer screen;
  std::string file;
  std::string title;
};

// `script` with a sync after each key and pointer event: one at a time, as a person gives them,
// and never more than the type-ahead buffer holds.
std::string Paced(const std::string& script) {
  // "key space +" becomes "key space", "sync", "key +", "sync", each on its own line.
  std::string paced;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "key") {
      for (std::string key; words >> key;) {
        paced += "key " + key + "\nsync\n";
      }
    } else {
      // Pointer commands are copied whole, since the words after them are coordinates and not
      // further events.
      paced += line + "\nsync\n";
    }
  }
  return paced;
}

// picedit run by `script` on a picture of every colour.
Outcome RunScript(const std::string& script) {
  testing_support::TempDir dir;
  // Declared after `dir` and so destroyed before it. The editor is given a bare file name, which
  // it looks up in this directory.
  testing_support::CurrentDirectory here(dir.path());
  dir.Write(rig::kFileName, rig::AsText(rig::StoneFile(rig::AllColours())));
  testing_support::HeadlessPlatform h(Paced(script), rig::kFileName);
  Outcome o;
  o.status = RunPicedit(h.platform);
  o.screen = h.machine.FinalScreen();
  o.file = dir.Read(rig::kFileName);
  o.title = h.machine.Title();
  // An EXPECT and not an ASSERT, because a fatal assertion can't be used in a function that
  // returns a value. It holds each scripted run to an empty error stream.
  EXPECT_EQ(h.err.str(), "");
  return o;
}

// The keys that move the cursor `dx` cells right and `dy` down (left and up when negative).
std::string Moves(int dx, int dy) {
  // Only the loops whose sign matches run, horizontal moves first: Moves(-1, 2) gives "key left
  // down down". The cursor starts on (1, 1), so cell (x, y) is reached from there with Moves(x -
  // 1, y - 1).
  std::string keys = "key";
  for (int i = 0; i < dx; ++i)
    keys += " right";
  for (int i = 0; i > dx; --i)
    keys += " left";
  for (int i = 0; i < dy; ++i)
    keys += " down";
  for (int i = 0; i > dy; --i)
    keys += " up";
  // With nothing to move, no line is given at all, instead of a "key" without keys.
  return keys == "key" ? "" : keys + "\n";
}

std::string Repeated(const std::string& keys, int times) {
  // `keys` must bring its own separating space, as in " left space", since the copies are joined
  // without one.
  std::string all;
  for (int i = 0; i < times; ++i)
    all += keys;
  return all;
}

// A pixel of cell (x, y): its middle.
std::string At(int x, int y) {
  // Cell x covers the pixels 8 * x to 8 * x + 7, so At(2, 3) is "19 28".
  return std::to_string(8 * x + 3) + " " + std::to_string(8 * y + 4);
}

// Each case runs twice on the same picture, by mouse and by keys, and must end with the same
// screen and file. The key script therefore has to leave the cursor on the cell where the mouse
// leaves it, not just paint the same cells.
TEST(PiceditMouse, ClicksAndDragsPutThePixelsTheKeysPut) {
  struct Case {
    const char* what;
    std::string mouse;
    std::string keys;
  };
  // Dividing a coordinate by 8 gives its cell: 159 is in cell 19, 56 is the first pixel of cell 7,
  // and 4 lies before the grid. A drag paints the cells on the straight line from the last point,
  // even those outside its two ends: "click 4 20" then "drag 27 20" paints cells 1 to 3 of row 2.
  // In the case that leaves and comes back, the line from (400, 20) to (155, 28) meets the grid at
  // x = 159 with y near 27.9, already in row 3, so only (19, 3) is added.
  const std::vector<Case> cases = {
      {"a click", "click " + At(2, 3) + "\n", Moves(1, 2) + "key space\n"},
      {"a click at the far corner in another colour", "key +\nclick 159 159\n",
       "key +\n" + Moves(18, 18) + "key space\n"},
      {"a click on the cursor's own cell", "key -\nclick " + At(1, 1) + "\n", "key - space\n"},
      {"two clicks, a colour between", "click " + At(5, 5) + "\nkey +\nclick " + At(4, 7) + "\n",
       Moves(4, 4) + "key space +\n" + Moves(-1, 2) + "key space\n"},
      {"a drag along a row, in one jump", "click " + At(3, 4) + "\ndrag " + At(7, 4) + "\n",
       Moves(2, 3) + "key space right space right space right space right space\n"},
      {"a drag that turns a corner",
       "click " + At(3, 4) + "\ndrag " + At(5, 4) + "\ndrag " + At(5, 6) + "\n",
       Moves(2, 3) + "key space right space right space down space down space\n"},
      {"a drag back over its own cells",
       "click " + At(3, 4) + "\ndrag " + At(5, 4) + "\ndrag " + At(3, 4) + "\n",
       Moves(2, 3) + "key space right space right space left space left space\n"},
      {"a drag that comes in from outside the grid", "click 4 20\ndrag 27 20\n",
       "key down space right space right space\n"},
      {"a drag that leaves the grid and comes back",
       "click " + At(18, 2) + "\ndrag 200 20\ndrag 400 20\ndrag " + At(19, 3) + "\n",
       Moves(17, 1) + "key space right space down space\n"},
      {"a drag that ends on a cell's first pixel", "click " + At(3, 4) + "\ndrag 56 36\n",
       Moves(2, 3) + "key space right space right space right space right space\n"},
      {"a drag that ends beyond the grid", "click " + At(15, 4) + "\ndrag 300 36\n",
       Moves(14, 3) + "key space right space right space right space right space\n"},
      {"a drag out over the screen's right edge", "click " + At(15, 4) + "\ndrag 700 36\n",
       Moves(14, 3) + "key space right space right space right space right space\n"},
      {"a drag out over the screen's left edge", "click " + At(4, 4) + "\ndrag -50 36\n",
       Moves(3, 3) + "key space left space left space left space\n"},
      {"a drag out over the screen's top edge", "click " + At(6, 3) + "\ndrag 51 -100\n",
       Moves(5, 2) + "key space up space up space\n"},
      {"a drag as far out as a drag goes", "click " + At(15, 4) + "\ndrag 32767 36\n",
       Moves(14, 3) + "key space right space right space right space right space\n"},
      {"a drag from as far out on one side to as far out on the other",
       "click " + At(10, 4) + "\ndrag -32768 36\ndrag 32767 36\n",
       Moves(9, 3) + "key space" + Repeated(" left space", 9) + Repeated(" right space", 18) +
           "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Saving before Esc puts the result in the file and lets both runs end without a question.
    const Outcome byMouse = RunScript(c.mouse + "key s esc\n");
    const Outcome byKeys = RunScript(c.keys + "key s esc\n");
    EXPECT_EQ(byMouse.status, 0);
    EXPECT_EQ(byKeys.status, 0);
    EXPECT_TRUE(SameScreen(byMouse.screen, byKeys.screen));
    EXPECT_EQ(byMouse.file, byKeys.file);
    // Two runs that both did nothing would also agree, so the file must differ from the one they
    // began with.
    EXPECT_TRUE(byMouse.file != rig::AsText(rig::StoneFile(rig::AllColours())))
        << "nothing painted";
    EXPECT_EQ(byMouse.title, "stone.pic - picedit");
  }
}

// Outside the grid a click does nothing: nothing is changed, so Esc ends without a question.
TEST(PiceditMouse, AClickOutsideTheGridIsIgnored) {
  // The reference is a run with Esc alone, so the cursor has to stay on its first cell too.
  const Outcome untouched = RunScript("key esc\n");
  // The grid covers the pixels 8 to 159 both ways. 4 falls short of it, and 160 is the first pixel
  // past it, tried on each axis alone with the other coordinate inside.
  for (const char* where :
       {"4 4", "4 80", "80 4", "160 80", "80 160", "159 160", "400 300", "300 18", "639 479"}) {
    SCOPED_TRACE(where);
    const Outcome o = RunScript(std::string("click ") + where + "\nkey esc\n");
    // A question on leaving would find no key to answer it, and the run would not end with 0.
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(SameScreen(o.screen, untouched.screen));
    EXPECT_EQ(o.file, untouched.file);
    EXPECT_EQ(o.title, "stone.pic - picedit");
  }
}

TEST(PiceditMouse, AClickMarksTheTitleUntilTheNextSave) {
  // Esc brings the question about the unsaved change and "n" leaves without saving, so the title
  // keeps its star and the file its old bytes.
  const Outcome clicked = RunScript("click " + At(2, 3) + "\nkey esc n\n");
  EXPECT_EQ(clicked.status, 0);
  EXPECT_EQ(clicked.title, "*stone.pic - picedit");
  EXPECT_EQ(clicked.file, rig::AsText(rig::StoneFile(rig::AllColours())));
}

// The title marks a change made by the mouse at once, before any key comes: here the script
// ends while the editor waits for one.
TEST(PiceditMouse, AnEditByTheMouseMarksTheTitleAtOnce) {
  struct Case {
    const char* what;
    std::string script;
    std::string title;
  };
  // The third case saves in between, so its star must come from the second click and not be left
  // over from the first.
  const std::vector<Case> cases = {
      {"a click", "click " + At(2, 3) + "\n", "*stone.pic - picedit"},
      {"a drag in from outside the grid", "click 4 20\ndrag 27 20\n", "*stone.pic - picedit"},
      {"a click after a save", "click " + At(2, 3) + "\nkey s\nclick " + At(2, 4) + "\n",
       "*stone.pic - picedit"},
      {"a click outside the grid", "click 400 300\n", "stone.pic - picedit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    testing_support::CurrentDirectory here(dir.path());
    dir.Write(rig::kFileName, rig::AsText(rig::StoneFile(rig::AllColours())));
    testing_support::HeadlessPlatform h(Paced(c.script), rig::kFileName);
    // 125 is the status when the script runs out while the editor still waits for a key.
    EXPECT_EQ(RunPicedit(h.platform), 125);
    EXPECT_EQ(h.machine.Title(), c.title);
  }
}

// A record of clicks and drags replays them where they came among the keys: the same picture is
// saved, in its own directory.
TEST(PiceditMouse, ARecordOfClicksAndDragsReplaysThem) {
  const std::string script = Paced("click " + At(3, 4) + "\ndrag " + At(5, 4) + "\nkey +\nclick " +
                                   At(1, 1) + "\ndrag " + At(1, 3) + "\nkey s esc\n");
  const std::vector<platform::headless::Program> programs = {{"picedit", RunPicedit}};
  const std::string original = rig::AsText(rig::StoneFile(rig::AllColours()));
  // These outlive the two steps, each of which works in a fresh directory. Only the original
  // picture and the text of the record reach the replay.
  std::string saved;
  std::string record;
  std::string screen;
  for (const char* step : {"record", "replay"}) {
    SCOPED_TRACE(step);
    testing_support::TempDir dir;
    testing_support::CurrentDirectory here(dir.path());
    dir.Write(rig::kFileName, original);
    std::vector<std::string> args = {"--screen", dir.Path("end.png")};
    // `saved` is empty just in the first step, which fills it below, so it also tells recording
    // from replaying.
    if (saved.empty()) {
      args.insert(args.end(),
                  {"--keys", dir.Write("keys.txt", script), "--record", dir.Path("edit.rec")});
    } else {
      args.insert(args.end(), {"--replay", dir.Write("edit.rec", record)});
    }
    // The runner's own options come first, then the program's name and its argument.
    args.insert(args.end(), {"picedit", rig::kFileName});
    std::ostringstream out;
    std::ostringstream err;
    // Fatal, so that a failed recording is not followed by a replay of an empty record.
    ASSERT_EQ(platform::headless::RunHeadless(args, programs, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    if (saved.empty()) {
      saved = dir.Read(rig::kFileName);
      record = dir.Read("edit.rec");
      screen = dir.Read("end.png");
      EXPECT_NE(saved, original) << "nothing painted";
      // The record must hold the first click's position, here " p27,36" for cell (3, 4). Without
      // this check, a record with no pointer events would only show up as a wrong replay.
      EXPECT_NE(record.find(" p" + std::to_string(8 * 3 + 3) + "," + std::to_string(8 * 4 + 4)),
                std::string::npos)
          << record;
    } else {
      EXPECT_EQ(dir.Read(rig::kFileName), saved);
      // The screens are compared as PNG files, byte for byte.
      EXPECT_EQ(dir.Read("end.png"), screen);
    }
  }
}

}  // namespace
}  // namespace picedit
