// The text screen of a program that may have no terminal: when its lines and questions go to
// message boxes, and what the boxes' answers mean.
#include "platform/message_boxes.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_screen.h"
#include "support/fake_boxes.h"
#include "support/temp_dir.h"

namespace {

using platform::BoxedText;
using platform::MessageBoxes;
using testing_support::FakeBoxes;

constexpr MessageBoxes::Kind kInfo = MessageBoxes::Kind::kInformation;
constexpr MessageBoxes::Kind kError = MessageBoxes::Kind::kError;

// The descriptors a program may be started with.
class Descriptors {
 public:
  // The descriptor to be closed is opened last. A new descriptor takes the lowest free number, so
  // if it were closed before another open here, that open could get its number and Closed() would
  // name something open. The number is kept on purpose after the close.
  Descriptors() {
    EXPECT_EQ(pipe(pipe_), 0);
    EXPECT_EQ(openpty(&master_, &terminal_, nullptr, nullptr, nullptr), 0);
    null_ = open("/dev/null", O_RDONLY);
    file_ = open(dir_.Write("answers", "y\n").c_str(), O_RDONLY);
    closed_ = open("/dev/null", O_RDONLY);
    close(closed_);
  }
  ~Descriptors() {
    // closed_ is left out: its number may since have gone to another descriptor, which a second
    // close would take from its owner.
    for (int fd : {pipe_[0], pipe_[1], master_, terminal_, null_, file_}) {
      close(fd);
    }
  }
  // A copy would hold the same numbers, and both destructors would close them.
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;

  int Pipe() const { return pipe_[0]; }
  int PipeOut() const { return pipe_[1]; }
  int Terminal() const { return terminal_; }
  int Null() const { return null_; }
  int File() const { return file_; }
  int Closed() const { return closed_; }

 private:
  testing_support::TempDir dir_;
  int pipe_[2] = {-1, -1};
  // Kept open as long as the object lives, since the terminal end hangs up once its master is
  // closed.
  int master_ = -1;
  int terminal_ = -1;
  int null_ = -1;
  int file_ = -1;
  int closed_ = -1;
};

TEST(StartedWithoutTerminal, OnlyWhenNeitherEndIsATerminalAndNoAnswersArePipedIn) {
  Descriptors fds;
  struct Case {
    const char* what;
    int input;
    int error;
    bool without;
  };
  // What counts as piped answers depends on the input alone: the same file gives true as the error
  // end and false as the input. A closed input is treated as the null device is.
  const std::vector<Case> cases = {
      {"the null device in, a pipe for errors", fds.Null(), fds.PipeOut(), true},
      {"the null device in, a file for errors", fds.Null(), fds.File(), true},
      {"nothing in, a pipe for errors", fds.Closed(), fds.PipeOut(), true},
      {"a terminal in", fds.Terminal(), fds.PipeOut(), false},
      {"a terminal for errors", fds.Null(), fds.Terminal(), false},
      {"terminals both", fds.Terminal(), fds.Terminal(), false},
      {"answers piped in", fds.Pipe(), fds.PipeOut(), false},
      {"answers from a file", fds.File(), fds.PipeOut(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::StartedWithoutTerminal(c.input, c.error), c.without);
  }
}

// A boxed text screen over a fake, with what it wrote.
struct Screen {
  // text is declared last, so the streams and the fake it works on exist before it. boxes.works is
  // set after text is built, so it takes effect for boxes shown from then on.
  Screen(bool lineBoxes, bool errorBoxes, bool boxesWork)
      : text(out, err, boxes, lineBoxes, errorBoxes) {
    boxes.works = boxesWork;
  }
  std::ostringstream out;
  std::ostringstream err;
  FakeBoxes boxes;
  BoxedText text;
};

TEST(BoxedText, LinesWrittenTogetherShowInOneBoxBeforeTheProgramGoesOn) {
  // Steps: "l TEXT" writes a line, "e TEXT" an error line, "f" is the program going on.
  struct Case {
    const char* what;
    bool lineBoxes;
    bool errorBoxes;
    bool boxesWork;
    std::vector<std::string> steps;
    std::vector<FakeBoxes::Shown> shown;
  };
  const std::vector<std::string> steps = {"l one", "l two", "f", "f", "l three", "f"};
  // Lines gather until a flush: "one" and "two" share a box, and the second "f" in a row adds no
  // empty one. An error line first sends out the lines waiting before it, so the boxes keep the
  // order of writing. Where lines have a terminal, just the error gets a box.
  const std::vector<Case> cases = {
      {"boxes", true, false, true, steps, {{kInfo, "one\ntwo"}, {kInfo, "three"}}},
      {"a terminal", false, false, true, steps, {}},
      {"no box to be had", true, false, false, steps, {}},
      {"an error report after lines",
       true,
       true,
       true,
       {"l one", "e bad", "l two", "f"},
       {{kInfo, "one"}, {kError, "bad"}, {kInfo, "two"}}},
      {"an error report with a terminal for lines",
       false,
       true,
       true,
       {"l one", "e bad", "f"},
       {{kError, "bad"}}},
      {"an error report with a terminal for errors", true, false, true, {"e bad", "f"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s(c.lineBoxes, c.errorBoxes, c.boxesWork);
    std::string out;
    std::string err;
    for (const std::string& step : c.steps) {
      // The text starts at index 2, past the letter and the space, so "l one" writes "one". A
      // letter other than l or e flushes.
      if (step[0] == 'l') {
        s.text.WriteLine(step.substr(2));
        out += step.substr(2) + "\n";
      } else if (step[0] == 'e') {
        s.text.WriteErrorLine(step.substr(2));
        err += step.substr(2) + "\n";
      } else {
        s.text.Flush();
      }
    }
    EXPECT_EQ(s.boxes.shown, c.shown);
    // The text screen has every line, boxes or not.
    EXPECT_EQ(s.out.str(), out);
    EXPECT_EQ(s.err.str(), err);
  }
}

TEST(BoxedText, OnceNoBoxCanBeShownLinesAndQuestionsStayOnTheTextScreen) {
  const std::string question[] = {"Go?"};
  const platform::Answer answers[] = {{"Yes", 'y'}, {"No", 'n'}};
  // Either a question or a flush may be the first to find that no box can be shown, so both orders
  // are run.
  for (const bool questionFirst : {false, true}) {
    SCOPED_TRACE(questionFirst ? "the question first" : "lines first");
    Screen s(true, false, false);
    if (questionFirst) {
      EXPECT_EQ(s.text.Ask(question, answers), std::nullopt);
    }
    s.text.WriteLine("one");
    s.text.Flush();
    s.text.WriteLine("two");
    s.text.Flush();
    if (!questionFirst) {
      EXPECT_EQ(s.text.Ask(question, answers), std::nullopt);
    }
    // There are three chances to try a box, the question and the two flushes, and just the first
    // may be taken.
    EXPECT_EQ(s.boxes.refused, 1) << "tried again after the first failed";
    EXPECT_EQ(s.out.str(), questionFirst ? "Go?\none\ntwo\n" : "one\ntwo\nGo?\n");
  }
}

TEST(BoxedText, AQuestionsButtonsGiveTheirKeysAndClosingGivesTheLast) {
  const std::string question[] = {"File 'a' doesn't exist.", "Make this file? (Y/N)"};
  const platform::Answer answers[] = {{"Yes", 'y'}, {"No", 'n'}};
  struct Case {
    const char* what;
    bool lineBoxes;
    bool boxesWork;
    int button;
    std::optional<char> key;  // nullopt: to be answered with the keys
  };
  // button is an index into answers, with -1 for a closed box. An index past the end, as 2 is with
  // two answers, gives the last answer's key just as closing does.
  const std::vector<Case> cases = {
      {"Yes", true, true, 0, 'y'},
      {"No", true, true, 1, 'n'},
      {"closed", true, true, -1, 'n'},
      {"a button of no answer", true, true, 2, 'n'},
      {"a terminal", false, true, 0, std::nullopt},
      {"no box to be had", true, false, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s(c.lineBoxes, false, c.boxesWork);
    s.boxes.button = c.button;
    EXPECT_EQ(s.text.Ask(question, answers), c.key);
    // Written as ever, so keys can answer it.
    EXPECT_EQ(s.out.str(), "File 'a' doesn't exist.\nMake this file? (Y/N)\n");
    const bool boxed = c.lineBoxes && c.boxesWork;
    // An assertion that stops the test, since asked[0] below would be read out of range if no box
    // had been asked.
    ASSERT_EQ(s.boxes.asked.size(), boxed ? 1u : 0u);
    if (boxed) {
      EXPECT_EQ(
          s.boxes.asked[0],
          (FakeBoxes::Asked{"File 'a' doesn't exist.\nMake this file? (Y/N)", {"Yes", "No"}}));
    }
    // The question's lines must not be left waiting after Ask, or this flush would put them in a
    // box of their own.
    s.text.Flush();
    EXPECT_TRUE(s.boxes.shown.empty()) << "the question's lines shown again";
  }
}

TEST(BoxedText, LinesJustBeforeAQuestionAreAskedWithIt) {
  Screen s(true, false, true);
  s.text.WriteLine("Note.");
  const std::string question[] = {"Go?"};
  const platform::Answer answers[] = {{"Yes", 'y'}, {"No", 'n'}};
  // No flush comes between the line and the question, so "Note." is still waiting and goes at the
  // head of the question's box. The fake's button is left at its default, which picks the first
  // answer.
  EXPECT_EQ(s.text.Ask(question, answers), 'y');
  EXPECT_EQ(s.boxes.asked, (std::vector<FakeBoxes::Asked>{{"Note.\nGo?", {"Yes", "No"}}}));
  s.text.Flush();
  EXPECT_TRUE(s.boxes.shown.empty());
}

}  // namespace
