// The frame on its own, around a small document that logs what the frame asks of it.

#include "editors/frame/editor_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/file_service.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/message_boxes.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "support/fake_boxes.h"
#include "support/fake_clock.h"
#include "support/memory_files.h"
#include "support/same_screen.h"
#include "support/stepped_keys.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace editors {
namespace {

namespace scan = platform::scan;

using platform::Framebuffer;
using platform::KeyStroke;
using testing_support::SameScreen;
using testing_support::TestDisplay;

// The cast to an unsigned byte keeps codes above 127 positive where char is signed: '\xC8' becomes
// 200, not -56.
KeyStroke Key(char c) {
  return KeyStroke::Char(static_cast<std::uint8_t>(c));
}
KeyStroke Ext(std::uint8_t scan) {
  return KeyStroke::Extended(scan);
}
constexpr KeyStroke kEscKey = KeyStroke::Char(27);
constexpr KeyStroke kEnterKey = KeyStroke::Char(13);

// Gives one stroke for each character, in order, and no strokes for an empty string. A hex escape
// swallows any hex digits that follow it, so "\x1b" stands last in the strings passed here.
std::vector<KeyStroke> Keys(const std::string& chars) {
  std::vector<KeyStroke> keys;
  for (char c : chars) {
    keys.push_back(Key(c));
  }
  return keys;
}

// The two records differ in every byte, so the file's contents alone tell whether the make hook or
// the save hook wrote it last.
constexpr std::uint8_t kMadeRecord[] = {1, 2, 3};
constexpr std::uint8_t kSavedRecord[] = {7, 8, 9};

// A document of three-byte records. Each hook call is logged as "NAME on|off N": whether
// graphics was on, and how often it had been started. "c" changes the document and draws a
// rectangle in colour 4, leaving that the drawing colour.
class LoggingDocument : public Document {
 public:
  // Keeps references to both arguments, so the frame and the display must outlive the document.
  // Rig declares the document after them for that reason.
  LoggingDocument(EditorFrame& frame, const TestDisplay& display)
      : frame_(frame), display_(display) {}

  // Writes the new record to disk only and leaves `loaded` alone. The record gets there when the
  // frame calls LoadDocument afterwards, which is how a test can tell that a new file was read
  // back.
  void MakeNewDocument() override {
    Note("make");
    Write(kMadeRecord, "MakeNewDocument");
  }
  void LoadDocument() override {
    // Logged before the file is opened, so a load that fails in Reset still leaves its entry in
    // the log.
    Note("load");
    platform::RecordFile& file = frame_.DocumentFile();
    file.Reset("LoadDocument");
    // Cleared first so that `loaded` holds the records of the latest load, not those of several.
    loaded.clear();
    while (!file.Eof("LoadDocument")) {
      // The buffer's length has to agree with the record size of 3 set in Style().
      std::vector<std::uint8_t> record(3);
      file.Read(record, "LoadDocument");
      loaded.push_back(record);
    }
    file.Close("LoadDocument");
  }
  // Writes the same fixed record whatever the changes were. It leaves the frame's Changed flag
  // alone: clearing that after a save is the frame's task, and the tests check that it happens.
  void SaveDocument() override {
    Note("save");
    Write(kSavedRecord, "SaveDocument");
  }
  void DrawDocument() override { Note("draw"); }
  void Act(KeyCode key) override {
    // The key is logged as its number after translation and folding, so 'c' and 'C' both give "act
    // 99".
    Note("act " + std::to_string(key));
    if (key == 'c') {
      DrawChange(frame_.platform.graphics);
      // Only "c" marks the document changed. Other keys, such as "a", reach the editor without
      // making the closing question come.
      frame_.Changed = true;
    }
  }

  // Static and free of the frame, so a test can repeat the same drawing on a clean platform and
  // compare the two screens.
  static void DrawChange(platform::Graphics& g) {
    g.SetColor(4);
    g.Rectangle(500, 20, 540, 40);
  }

  std::vector<std::string> log;
  std::vector<std::vector<std::uint8_t>> loaded;

 private:
  void Note(const std::string& what) {
    // The count tells apart the graphics start for making a file from the later one for the
    // editor: "load on 2" means that both had happened before the load.
    log.push_back(what + (frame_.platform.graphics.InGraphicsMode() ? " on " : " off ") +
                  std::to_string(display_.opened));
  }
  // Rewrite empties or creates the file, so after the close it holds exactly this one record.
  void Write(std::span<const std::uint8_t> record, const char* place) {
    platform::RecordFile& file = frame_.DocumentFile();
    file.Rewrite(place);
    file.Write(record, place);
    file.Close(place);
  }

  EditorFrame& frame_;
  const TestDisplay& display_;
};

constexpr const char* kQuestion = "Leave it? (Y/N)";
constexpr int kQuestionRow = 150;

// The cursor keys as an editor's table gives them, and one row whose code is a capital.
constexpr ExtendedKey kTable[] = {
    {scan::kUp, kUp},     {scan::kLeft, kLeft}, {scan::kRight, kRight},
    {scan::kDown, kDown}, {scan::kF2, 'Q'},
};

// Builds the settings for a document of three-byte records. The allowed keys are s, a, c, Esc and
// the cursor-up code, so keys such as "z" and Enter are dropped by the edit loop. The flag chooses
// whether the document is loaded before or after graphics starts.
EditorStyle Style(bool loadBeforeGraphics = false) {
  EditorStyle style;
  style.recordSize = 3;
  style.extendedKeys = kTable;
  style.allowedKeys = std::string("sac") + static_cast<char>(kEsc) + static_cast<char>(kUp);
  style.loadBeforeGraphics = loadBeforeGraphics;
  style.closingQuestion = kQuestion;
  style.questionY = kQuestionRow;
  style.programName = "docedit";
  return style;
}

// Mixed case on purpose: a frame that folded names would fail to find the file or would show
// another name.
constexpr const char* kName = "Doc.Tune";

// An editor over the logging document, in a directory of its own.
// Its text screen is `screen` when given.
struct Rig {
  // An empty `argument` stands for a program started without a file name. When `screen` is given
  // it must outlive the rig, which keeps using it through the platform.
  explicit Rig(std::string argument = kName, EditorStyle style = Style(),
               platform::TextScreen* screen = nullptr)
      : here(dir.path()),
        files(disk),
        platform(platform::Backend{display, keys, speaker, clock, files,
                                   screen != nullptr ? *screen : text, &title},
                 std::move(argument)),
        frame(platform, std::move(style)),
        document(frame, display) {
    // Lets the stepped keys copy the screen as each group of keys falls due; the tests read those
    // copies through keys.screens().
    keys.Watch(platform.graphics);
  }

  // Runs the whole editor. RunProgram turns a runtime error or an early end into the status
  // returned, so a test can compare it as a number.
  int Run() {
    return platform::RunProgram(platform, [&] { return frame.Run(document); });
  }
  // Runs only the calls in `body`, without the edit loop, under the same error handling. The
  // status is 0 unless something in the body ends the program.
  template <typename Body>
  int Run(Body&& body) {
    return platform::RunProgram(platform, [&] {
      body();
      return 0;
    });
  }
  // Reads the default name whatever argument the rig was given, so it suits only rigs that work on
  // kName.
  std::string File() const { return dir.Read(kName); }
  static std::string Bytes(std::span<const std::uint8_t> record) {
    return std::string(record.begin(), record.end());
  }

  // The order of the members matters, because they are built from top to bottom: `here` needs
  // `dir`, `files` needs `disk`, `title` needs `keys`, and the platform, frame and document are
  // built from what stands above them. Moving one up would hand out a member not yet constructed.
  testing_support::TempDir dir;
  testing_support::CurrentDirectory here;
  TestDisplay display;
  testing_support::SteppedKeys keys;
  testing_support::LoggingSpeaker speaker;
  testing_support::FakeClock clock;
  testing_support::CapturedText text;
  platform::DiskFileService disk;
  testing_support::MemoryFiles files;
  // Each title set, with the groups of keys pressed by then.
  struct Titles : platform::WindowTitle {
    explicit Titles(const testing_support::SteppedKeys& k) : keys(k) {}
    void SetTitle(std::string_view shown) override {
      // The number of screens taken so far equals the number of groups that have fallen due, so it
      // dates the title: 0 is before the first key, 1 is after the first group was handed over.
      set.emplace_back(keys.screens().size(), std::string(shown));
    }
    const testing_support::SteppedKeys& keys;
    std::vector<std::pair<std::size_t, std::string>> set;
  } title{keys};
  platform::Platform platform;
  EditorFrame frame;
  LoggingDocument document;
};

// The title names the file and the program, with a mark from the first change to the next save;
// it is set again only when the mark comes or goes.
TEST(EditorFrameTitle, MarksUnsavedChangesUntilTheyAreSaved) {
  const std::string plain = std::string(kName) + " - docedit";
  const std::string marked = "*" + plain;
  struct Case {
    const char* what;
    std::vector<std::vector<KeyStroke>> groups;
    std::vector<std::pair<std::size_t, std::string>> titles;
  };
  // In the first case the groups are c, s, a, c, c, Esc and y. The mark comes after group 1, goes
  // with the save in group 2 and returns after group 4. The second "c" in a row sets no title, and
  // the "y" in group 7 saves and clears the mark.
  const std::vector<Case> cases = {
      {"a change saved, another saved on leaving",
       {{Key('c')}, {Key('s')}, {Key('a')}, {Key('c')}, {Key('c')}, {kEscKey}, {Key('y')}},
       {{0, plain}, {1, marked}, {2, plain}, {4, marked}, {7, plain}}},
      {"a change not saved on leaving",
       {{Key('c')}, {kEscKey}, {Key('n')}},
       {{0, plain}, {1, marked}}},
      {"saving with nothing changed", {{Key('s')}, {Key('a')}, {kEscKey}}, {{0, plain}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    // Three bytes, one whole record, so the load succeeds and no offer to make the file comes.
    r.dir.Write(kName, "abc");
    for (const auto& group : c.groups) {
      r.keys.Then(group);
    }
    EXPECT_EQ(r.Run(), 0);
    // The whole list is compared, so a title set once too often fails as surely as one that is
    // missing.
    EXPECT_EQ(r.title.set, c.titles);
  }
}

TEST(FoldLetter, OnlyCapitalLettersBecomeLowerCase) {
  // The cases sit on both sides of each edge: 64 and 91 lie just outside the capitals, 96 and 123
  // just outside the small letters. 193 and 218 are the codes of A and Z plus 128, and must not be
  // folded as if the high bit were absent.
  const std::vector<std::pair<int, int>> cases = {
      {0, 0},   {64, 64},   {65, 97},   {77, 109},  {90, 122},  {91, 91},   {96, 96},
      {97, 97}, {122, 122}, {123, 123}, {193, 193}, {218, 218}, {255, 255},
  };
  for (const auto& [code, folded] : cases) {
    EXPECT_EQ(FoldLetter(static_cast<KeyCode>(code)), folded) << code;
  }
}

TEST(EditorFrameKeys, ReadEditorKeyTranslatesExtendedKeysByTheTableAndFoldsLetters) {
  struct Case {
    KeyStroke key;
    int code;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {Key('a'), 'a'},     {Key('A'), 'a'},      {Key('Z'), 'z'},     {Key('@'), '@'},
      {Key('['), '['},     {kEnterKey, 13},      {kEscKey, 27},       {Key('\xC8'), 200},
      {Ext(scan::kUp), kUp},     {Ext(scan::kDown), kDown},
      {Ext(scan::kLeft), kLeft}, {Ext(scan::kRight), kRight},
      // The table's code is folded too.
      {Ext(scan::kF2), 'q'},
      // Second codes not in the table come as themselves, letters folded: Delete is "s",
      // Home "g".
      {Ext(scan::kF1), scan::kF1}, {Ext(scan::kF12), scan::kF12},
      {Ext(scan::kDel), 's'},      {Ext(scan::kHome), 'g'},
  };
  // clang-format on
  Rig r;
  std::vector<KeyStroke> keys;
  for (const Case& c : cases) {
    keys.push_back(c.key);
  }
  // All strokes form one group, to be read one for each call, so the codes line up with the cases
  // by index.
  r.keys.Then(keys);
  std::vector<int> codes;
  const int status = r.Run([&] {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      codes.push_back(r.frame.ReadEditorKey());
    }
  });
  EXPECT_EQ(status, 0);
  // Stops here on a mismatch, since the loop below indexes `codes` by the number of cases.
  ASSERT_EQ(codes.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(codes[i], cases[i].code) << "key " << i;
  }
}

TEST(EditorFrameKeys, ReadAllowedKeyDropsOtherKeysAndTakesCapitalsOfALowerCaseSet) {
  Rig r;
  // The first call skips everything up to "Y" and returns it folded as "y"; the second returns
  // "n". Alt-Y is skipped although its name has the letter: what counts is its second code, which
  // is not in the set.
  r.keys.Then({Key('x'), kEscKey, kEnterKey, Ext(scan::kUp), Ext(scan::kAltY), Key('Y'), Key('n')});
  // "u" is dropped. F3 has the second code 61, which is "=", and Up becomes kUp through the table,
  // so both match the set.
  r.keys.Then({Key('u'), Ext(scan::kF3), Ext(scan::kUp)});
  std::vector<int> codes;
  const int status = r.Run([&] {
    codes.push_back(r.frame.ReadAllowedKey("yn"));
    codes.push_back(r.frame.ReadAllowedKey("yn"));
    // An extended key whose second code is an allowed character is that character.
    const std::string set = std::string("=") + static_cast<char>(kUp);
    codes.push_back(r.frame.ReadAllowedKey(set));
    codes.push_back(r.frame.ReadAllowedKey(set));
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(codes, (std::vector<int>{'y', 'n', '=', kUp}));
}

// No key could ever satisfy an empty set, so waiting for one would not end. The "q" is still there
// for the next read, which shows that the refused call consumed nothing.
TEST(EditorFrameKeys, AnEmptyAllowedSetIsRefusedWithoutReadingAKey) {
  Rig r;
  r.keys.Then({Key('q')});
  KeyCode next = 0;
  const int status = r.Run([&] {
    // The exception is caught inside the body, so it does not reach RunProgram and the status
    // stays 0.
    EXPECT_THROW(next = r.frame.ReadAllowedKey(""), std::invalid_argument);
    next = r.frame.ReadEditorKey();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(next, 'q');
}

TEST(EditorFrameName, TheNameIsTakenAsGivenUpTo250Characters) {
  // 250 characters is the longest name accepted. The second name shows that a path with spaces and
  // ".." is not tidied up.
  for (const std::string& name :
       {std::string("MiXeD.Case"), std::string("sub dir/../Doc.Tune"), std::string(250, 'n')}) {
    Rig r(name);
    // Only the name is fetched and no file is opened, so none of these names has to exist.
    EXPECT_EQ(r.Run([&] { r.frame.FetchFileName(); }), 0);
    EXPECT_EQ(r.frame.DocumentName, name);
    EXPECT_EQ(r.frame.DocumentFile().Name(), name);
    EXPECT_EQ(r.frame.DocumentFile().RecordSize(), 3u);
    EXPECT_EQ(r.text.out.str(), "");
  }
}

TEST(EditorFrameName, NoNameOrALongerOneEndsWithStatus1BeforeAnythingElse) {
  // 0 is a missing name, 251 the first length refused and 300 one well beyond it.
  for (const std::size_t length : {0u, 251u, 300u}) {
    SCOPED_TRACE(length);
    Rig r(std::string(length, 'n'));
    EXPECT_EQ(r.Run(), 1);
    const std::string out = r.text.out.str();
    if (length == 0) {
      EXPECT_EQ(out, "No file name specified.\nHave to give name of file to process.\n");
    } else {
      // One line that says why; the name is not cut to another one.
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
      EXPECT_NE(out.find("too long"), std::string::npos) << out;
    }
    EXPECT_EQ(r.text.err.str(), "");
    EXPECT_TRUE(r.document.log.empty());
    EXPECT_EQ(r.display.opened, 0);
    EXPECT_TRUE(r.dir.Entries().empty());
  }
}

TEST(EditorFrameName, WithoutATerminalTheReasonToStopShowsInOneBoxAsTheProgramEnds) {
  for (const std::size_t length : {0u, 251u}) {
    SCOPED_TRACE(length);
    std::ostringstream out;
    std::ostringstream err;
    testing_support::FakeBoxes boxes;
    platform::BoxedText screen(out, err, boxes, true, true);
    Rig r(std::string(length, 'n'), Style(), &screen);
    EXPECT_EQ(r.Run(), 1);
    // The text is held back while the program runs, so that all its lines end up in one box
    // instead of one box each.
    EXPECT_TRUE(boxes.shown.empty()) << "before the program has ended";
    // As the machine does once the program has ended.
    screen.Flush();
    const std::string lines = out.str();
    // Needed before the substr below: with an empty string, size() - 1 would wrap round to a huge
    // length.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(
        boxes.shown,
        (std::vector<testing_support::FakeBoxes::Shown>{
            {platform::MessageBoxes::Kind::kInformation, lines.substr(0, lines.size() - 1)}}));
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(r.dir.Entries().empty());
  }
}

// Only a file that is not there is missing: one that is there but will not open for reading
// (or is no file) stops the editor with its error, in text mode, before the offer to make it.
TEST(EditorFrameName, AFileExistsWhenItOpensForReadingAndIsMissingOnlyWhenItIsNotThere) {
  struct Case {
    const char* name;
    int openFault;  // injected into the existence test's open, 0 for none
    int status;     // -1: the test answers
    bool exists;
    int closeFault = 0;  // injected into its close
  };
  const std::vector<Case> cases = {
      {kName, 0, -1, true},
      {"locked", 0, -1, true},     // read-only
      {"doc.tune", 0, -1, false},  // names are not folded
      {"missing", 0, -1, false},
      {"nodir/missing", 0, -1, false},
      {"folder", 0, 5, false},
      {kName, platform::kAccessDenied, 5, false},
      {kName, platform::kTooManyOpenFiles, 4, false},
      {kName, 0, platform::kDiskWriteError, false, platform::kDiskWriteError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.name << " with faults " << c.openFault << " " << c.closeFault);
    // A directory apart from the rig's own. The cases pass full paths into it, and the faults are
    // registered under those same paths so that they match the name the frame opens.
    testing_support::TempDir dir;
    // Empty on purpose: a file without a single record still exists.
    dir.Write(kName, "");
    dir.Write("locked", "");
    std::filesystem::create_directory(dir.Path("folder"));
    // The rig's argument is the full path, so its own current directory plays no part in the
    // lookup.
    Rig r(dir.Path(c.name));
    r.files.MarkReadOnly(dir.Path("locked"));
    if (c.openFault != 0) {
      r.files.FailOpen(dir.Path(c.name), c.openFault);
    }
    if (c.closeFault != 0) {
      r.files.FailClose(dir.Path(c.name), c.closeFault);
    }
    // Stays false when the program ends inside FileExists, which is why it is compared only where
    // the test is expected to answer.
    bool answer = false;
    const int status = r.Run([&] {
      r.frame.FetchFileName();
      answer = r.frame.FileExists();
    });
    // A negative status means that FileExists returned normally; the run then ends with 0 and
    // `answer` holds the result.
    if (c.status < 0) {
      EXPECT_EQ(status, 0) << r.text.err.str();
      EXPECT_EQ(answer, c.exists);
    } else {
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(r.text.err.str(),
                "Runtime error " + std::to_string(c.status) + " at FileExists.\n");
      EXPECT_FALSE(r.platform.graphics.InGraphicsMode());
    }
  }
}

// "y" typed for the offer that must not come changes nothing.
TEST(EditorFrameStart, AFileThatCannotBeReadIsNeverOfferedOrMadeAnew) {
  Rig r;
  r.dir.Write(kName, Rig::Bytes(kSavedRecord));
  // The fault strikes the open of the existence test, so the run ends before graphics starts and
  // before any hook is called.
  r.files.FailOpen(kName, platform::kAccessDenied);
  r.keys.Then({Key('y'), kEscKey});
  EXPECT_EQ(r.Run(), 5);
  EXPECT_EQ(r.text.out.str(), "");
  EXPECT_TRUE(r.document.log.empty());
  EXPECT_EQ(r.display.opened, 0);
  EXPECT_EQ(r.File(), Rig::Bytes(kSavedRecord));
  EXPECT_EQ(r.dir.Entries(), std::vector<std::string>{kName});
}

TEST(EditorFrameStart, AReadOnlyFileIsNotOfferedAndStopsWithError5WhenLoaded) {
  Rig r;
  r.dir.Write(kName, Rig::Bytes(kMadeRecord));
  // A read-only file passes the existence test, which only reads, and then fails in LoadDocument's
  // Reset. Unlike the fault above, this comes after graphics has started.
  r.files.MarkReadOnly(kName);
  r.keys.Then({Key('y'), kEscKey});
  EXPECT_EQ(r.Run(), 5);
  EXPECT_EQ(r.text.out.str(), "");
  EXPECT_TRUE(r.text.err.str().starts_with("Runtime error 5 at ")) << r.text.err.str();
  EXPECT_EQ(r.document.log, std::vector<std::string>{"load on 1"});
  // A runtime error does not switch back to text mode, so graphics is still on when the run has
  // ended.
  EXPECT_TRUE(r.platform.graphics.InGraphicsMode());
  EXPECT_EQ(r.File(), Rig::Bytes(kMadeRecord));
}

TEST(EditorFrameStart, GraphicsAndLoadingComeInTheEditorsOrderAndANewFileIsReadBack) {
  struct Case {
    const char* what;
    bool loadBeforeGraphics;
    bool exists;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"existing, graphics first", false, true, {"load on 1", "draw on 1"}},
      {"existing, load first", true, true, {"load off 0", "draw on 1"}},
      // Graphics starts for the new file, and again before or after loading it.
      {"new, graphics first", false, false, {"make on 1", "load on 2", "draw on 2"}},
      {"new, load first", true, false, {"make on 1", "load on 1", "draw on 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(kName, Style(c.loadBeforeGraphics));
    if (c.exists) {
      // The saved record stands for an existing file, and a new one gets the made record, so
      // `loaded` shows which of the two was read.
      r.dir.Write(kName, Rig::Bytes(kSavedRecord));
    } else {
      r.keys.Then({Key('y')});
    }
    r.keys.Then({kEscKey});
    EXPECT_EQ(r.Run(), 0) << r.text.err.str();
    EXPECT_EQ(r.document.log, c.log);
    EXPECT_EQ(r.text.out.str(),
              c.exists ? "" : "File 'Doc.Tune' doesn't exist.\nMake this file? (Y/N)\n");
    const std::vector<std::uint8_t> record(std::begin(c.exists ? kSavedRecord : kMadeRecord),
                                           std::end(c.exists ? kSavedRecord : kMadeRecord));
    EXPECT_EQ(r.document.loaded, std::vector<std::vector<std::uint8_t>>{record});
    // Closed once even where graphics was started twice: the start for making the file has no
    // close of its own.
    EXPECT_EQ(r.display.closed, 1);
    EXPECT_FALSE(r.platform.graphics.InGraphicsMode());
  }
}

TEST(EditorFrameStart, TheOfferToMakeAMissingFileWaitsForYOrN) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> answer;
    int status;
  };
  const std::vector<Case> cases = {
      {"n", {Key('n')}, 2},
      {"N", {Key('N')}, 2},
      {"other keys, then n",
       {kEscKey, Key('x'), kEnterKey, Ext(scan::kUp), Ext(scan::kDel), Key('n')},
       2},
      {"y", {Key('y')}, 0},
      {"Y", {Key('Y')}, 0},
      {"other keys, then Y", {kEscKey, Key('x'), kEnterKey, Key('s'), Key('Y')}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.keys.Then(c.answer);
    // Added for the declined cases too, where it is left unread because the run ends with status 2
    // at the answer.
    r.keys.Then({kEscKey});
    EXPECT_EQ(r.Run(), c.status);
    EXPECT_EQ(r.text.out.str(), "File 'Doc.Tune' doesn't exist.\nMake this file? (Y/N)\n");
    if (c.status == 2) {
      EXPECT_TRUE(r.document.log.empty());
      EXPECT_EQ(r.display.opened, 0);
      EXPECT_TRUE(r.dir.Entries().empty());
    } else {
      EXPECT_EQ(r.document.log, (std::vector<std::string>{"make on 1", "load on 2", "draw on 2"}));
      // Made at once: it stays though the editor is left without a save.
      EXPECT_EQ(r.File(), Rig::Bytes(kMadeRecord));
    }
  }
}

// The questions' answers are typed, so a phone's keyboard comes up for them; the edit loop's
// keys are not, so it does not come up for those. A declined offer leaves it down too.
TEST(EditorFrameQuestions, WantTypedTextForTheirAnswersOnly) {
  {
    Rig r;
    r.keys.Then({Key('y')});
    // The "c" is needed: without a change, Esc would end the editor and the closing question would
    // never ask for text.
    r.keys.Then(Keys("c\x1b"));
    r.keys.Then({Key('n')});
    // One flag is noted for each group of keys, so the three groups give three flags.
    EXPECT_EQ(r.Run(), 0);
    // At the offer, in the edit loop, at the closing question.
    EXPECT_EQ(r.keys.textWantedAt(), (std::vector<bool>{true, false, true}));
    // The request for text must also be withdrawn once the last answer has been read.
    EXPECT_FALSE(r.keys.textWanted());
  }
  {
    Rig r;
    r.keys.Then({Key('n')});
    EXPECT_EQ(r.Run(), 2);
    EXPECT_EQ(r.keys.textWantedAt(), (std::vector<bool>{true}));
    EXPECT_FALSE(r.keys.textWanted());
  }
}

TEST(EditorFrameStart, WithoutATerminalTheOfferIsAskedInABoxWhoseButtonsAnswerAsTheKeysDo) {
  struct Case {
    const char* what;
    bool noTerminal;
    bool boxesWork;
    int button;                   // chosen in the box
    std::vector<KeyStroke> keys;  // the answer's, when the keys answer
    int status;
  };
  const std::vector<Case> cases = {
      {"Yes", true, true, 0, {}, 0},
      {"No", true, true, 1, {}, 2},
      {"the box closed", true, true, -1, {}, 2},
      {"no box to be had, then y", true, false, 0, {Key('y')}, 0},
      {"no box to be had, then n", true, false, 0, {Key('n')}, 2},
      {"a terminal, then Y", false, true, 0, {Key('Y')}, 0},
      {"a terminal, then N", false, true, 1, {Key('N')}, 2},
  };
  // The box shows the offer without the final line break that the printed text has.
  const std::string offer = "File 'Doc.Tune' doesn't exist.\nMake this file? (Y/N)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    std::ostringstream err;
    testing_support::FakeBoxes boxes;
    // When the boxes do not work the question falls back to the keys. The case answered with "n"
    // leaves the button at 0, Yes, so status 2 proves that the key decided.
    boxes.works = c.boxesWork;
    boxes.button = c.button;
    platform::BoxedText screen(out, err, boxes, c.noTerminal, false);
    Rig r(kName, Style(), &screen);
    // With no keys for the answer no group is added, so a box's button has to settle the question
    // by itself.
    if (!c.keys.empty()) {
      r.keys.Then(c.keys);
    }
    // The edit loop's; a key read for the question after the box would take it, and the run
    // would end as it waits for another.
    r.keys.Then({kEscKey});
    EXPECT_EQ(r.Run(), c.status);
    // The offer is printed in either case, even when a box asks the question.
    EXPECT_EQ(out.str(), offer + "\n");
    using Asked = std::vector<testing_support::FakeBoxes::Asked>;
    // A box is expected only when there is no terminal and boxes work; in the other cases the list
    // must be empty.
    const Asked asked = c.noTerminal && c.boxesWork ? Asked{{offer, {"Yes", "No"}}} : Asked{};
    EXPECT_EQ(boxes.asked, asked);
    if (c.status == 2) {
      EXPECT_TRUE(r.document.log.empty());
      EXPECT_EQ(r.display.opened, 0);
      EXPECT_TRUE(r.dir.Entries().empty());
    } else {
      EXPECT_EQ(r.document.log, (std::vector<std::string>{"make on 1", "load on 2", "draw on 2"}));
      EXPECT_EQ(r.File(), Rig::Bytes(kMadeRecord));
    }
  }
}

TEST(EditorFrameStart, ANewFileInAMissingDirectoryStopsWithError3InGraphicsMode) {
  Rig r("nodir/Doc.Tune");
  r.keys.Then({Key('y')});
  EXPECT_EQ(r.Run(), 3);
  // The hook was entered and then failed in Rewrite, as the directory is not there. The log has no
  // load after it, so the error ended the run at once.
  EXPECT_EQ(r.document.log, std::vector<std::string>{"make on 1"});
  EXPECT_TRUE(r.text.err.str().starts_with("Runtime error 3 at ")) << r.text.err.str();
  EXPECT_TRUE(r.platform.graphics.InGraphicsMode());
  EXPECT_EQ(r.display.closed, 0);
  EXPECT_TRUE(r.dir.Entries().empty());
}

TEST(EditorFrameLoop, KeysSaveActAndEndAndAChangeLeadsToTheQuestion) {
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;
    std::vector<KeyStroke> answer;  // none: no question may come
    std::vector<std::string> log;
  };
  const std::string save = "save on 1";
  const std::string change = "act 99 on 1";
  // In the case of the mixed keys, "a" gives 97 and Up gives 14, its code from the table. "z",
  // Enter and F1 are not in the set and leave no entry, "A" folds to 97, and Del arrives as "s"
  // and saves.
  const std::vector<Case> cases = {
      {"Esc ends at once", {kEscKey, Key('a')}, {}, {}},
      {"s saves", Keys("s\x1b"), {}, {save}},
      {"S saves", Keys("S\x1b"), {}, {save}},
      {"other keys of the set go to the editor, the rest are dropped",
       {Key('a'), Key('z'), kEnterKey, Ext(scan::kUp), Ext(scan::kF1), Key('A'), Ext(scan::kDel),
        kEscKey},
       {},
       {"act 97 on 1", "act 14 on 1", "act 97 on 1", save}},
      {"a save clears the change", Keys("cs\x1b"), {}, {change, save}},
      {"y saves the change", Keys("c\x1b"), Keys("y"), {change, save}},
      {"Y saves it", Keys("c\x1b"), Keys("Y"), {change, save}},
      {"n leaves it", Keys("c\x1b"), Keys("n"), {change}},
      {"N leaves it", Keys("c\x1b"), Keys("N"), {change}},
      {"the answer waits for y or n",
       Keys("c\x1b"),
       {kEscKey, Key('x'), kEnterKey, Key('s'), Key('c'), Key('y')},
       {change, save}},
      {"a change after a save", Keys("csc\x1b"), Keys("n"), {change, save, change}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.dir.Write(kName, Rig::Bytes(kMadeRecord));
    r.keys.Then(c.keys);
    if (!c.answer.empty()) {
      // A group of its own, so that a screen is taken just when the question starts to wait.
      r.keys.Then(c.answer);
    }
    EXPECT_EQ(r.Run(), 0) << r.text.err.str();
    // Also guards the iterator arithmetic below, which skips the first two entries.
    ASSERT_GE(r.document.log.size(), 2u);  // loaded and drawn
    std::vector<std::string> log(r.document.log.begin() + 2, r.document.log.end());
    EXPECT_EQ(log, c.log);
    const bool saved = std::find(log.begin(), log.end(), save) != log.end();
    // One save anywhere in the run is enough: after c, s, c and the answer "n" the file keeps the
    // record of the earlier save, and only the later change is lost.
    EXPECT_EQ(r.File(), Rig::Bytes(saved ? kSavedRecord : kMadeRecord));

    // The screen: the editor's drawing, and the question in white when it was asked.
    testing_support::TestPlatform clean;
    clean.platform.graphics.InitGraph();
    if (std::find(log.begin(), log.end(), change) != log.end()) {
      LoggingDocument::DrawChange(clean.platform.graphics);
    }
    if (!c.answer.empty()) {
      // The frame has to set the colour itself. DrawChange leaves 4 as the drawing colour, and a
      // question drawn in that would differ from this screen.
      clean.platform.graphics.SetColor(15);
      clean.platform.graphics.OutTextXY(0, kQuestionRow, kQuestion);
      ASSERT_EQ(r.keys.screens().size(), 2u);
      EXPECT_TRUE(SameScreen(r.keys.screens()[1], clean.platform.graphics.Frame()))
          << "when the answer is due";
    }
    // Compared after the run has ended, so the question must still stand there and nothing may
    // have been drawn after the answer.
    EXPECT_TRUE(SameScreen(r.platform.graphics.Frame(), clean.platform.graphics.Frame()));
    EXPECT_EQ(r.display.closed, 1);
    EXPECT_FALSE(r.platform.graphics.InGraphicsMode());
  }
}

}  // namespace
}  // namespace editors
