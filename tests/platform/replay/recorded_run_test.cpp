#include "platform/replay/recorded_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_platform.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// A program that reads the clock, waits for a key and ends with the key's character as its
// status: a replay that answers another key ends with another status.
int ReadOneKey(Platform& p) {
  static_cast<void>(p.clock.GetTime());
  return p.keyboard.ReadKey();
}

// Runs `program` (ReadOneKey unless told) on `taped`'s backend over a headless machine whose
// script types `typed`.
int RunTaped(RecordedRun& taped, const std::string& typed, ReplayPace* pace,
             const std::function<int(Platform&)>& program = ReadOneKey) {
  testing_support::HeadlessPlatform machine("key " + typed + "\n");
  const Backend inner{machine.display, machine.keys, machine.speaker, machine.clock,
                      machine.files,   machine.text, &machine.title};
  Platform platform(taped.Wrap(inner, pace, [&machine] { return machine.machine.Now(); }), "ARG");
  return RunProgram(platform, [&] { return program(platform); });
}

// An output stream's buffer with room for `room` bytes, which then fails as a full disk does.
class FillingBuffer : public std::streambuf {
 public:
  explicit FillingBuffer(std::size_t room) : room_(room) {}
  const std::string& Written() const { return written_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    if (written_.size() >= room_) {
      errno = ENOSPC;
      return traits_type::eof();
    }
    written_.push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::size_t room_;
  std::string written_;
};

// A window's record says its readings are the computer's clock, which a replay then follows;
// the record holds the argument and the end, and a replay is checked against that end.
TEST(RecordedRun, ARealClocksRecordReplaysToItsEndAndOnlyThere) {
  testing_support::TempDir dir;
  const std::string path = dir.Path("run.rec");
  {
    std::ofstream file(path, std::ios::binary);
    std::ostringstream err;
    RecordedRun taped("window", "demo", err);
    taped.RecordTo(file, path, "ARG", true);
    EXPECT_EQ(RunTaped(taped, "a", nullptr), 'a');
    EXPECT_TRUE(taped.End('a'));
    EXPECT_EQ(err.str(), "");
  }
  const std::string text = dir.Read("run.rec");
  EXPECT_EQ(text.rfind("tolvo-record 1 demo ARG\nreal-clock\n", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("\nend 97\n")) << text;

  // The record's key reaches the program, not the machine's; ending otherwise than the record
  // does not fit, and the replay says so as "WHO: PATH: ...".
  for (const int status : {'a', 'b'}) {
    std::ostringstream err;
    RecordedRun replayed("window", "demo", err);
    ASSERT_TRUE(replayed.ReplayFrom(path)) << err.str();
    EXPECT_TRUE(replayed.ReplaysARealClock());
    EXPECT_EQ(replayed.Replayed().argument, "ARG");
    ReplayPace pace;
    EXPECT_EQ(RunTaped(replayed, "b", &pace), 'a');
    EXPECT_EQ(replayed.End(status), status == 'a');
    if (status == 'a') {
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_EQ(err.str().rfind("window: " + path + ": ", 0), 0u) << err.str();
    }
  }
}

// A stop quotes the record's line, cut to its start when it is long: one wait line can be
// megabytes.
TEST(RecordedRun, AStopQuotesALongLineCutToItsStart) {
  std::string keys;
  for (int i = 0; i < 300'000; ++i) {
    keys += " c97";
  }
  const std::string wait = "wait 0" + keys;
  const std::string whole = "wait 100" + keys.substr(0, 72);  // 80 characters
  const std::string word(100'000, 'x');
  struct Case {
    std::string line;
    std::string says;
  };
  const std::vector<Case> cases = {
      {wait, "demo reads the clock where the record holds '" + wait.substr(0, 80) +
                 "...' (1200006 characters)"},
      {whole, "demo reads the clock where the record holds '" + whole + "'"},
      {word,
       "demo reads the clock, but the record ends there with a line that is not an entry: "
       "no entry is called '" +
           word.substr(0, 80) + "...' (100000 characters)"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    const std::string path = dir.Write("run.rec", "tolvo-record 1 demo ARG\n" + c.line + "\n");
    std::ostringstream err;
    RecordedRun replayed("window", "demo", err);
    ASSERT_TRUE(replayed.ReplayFrom(path)) << err.str();
    ReplayPace pace;
    EXPECT_EQ(RunTaped(replayed, "a", &pace), kReplayMismatch);
    EXPECT_FALSE(replayed.End(kReplayMismatch));
    EXPECT_EQ(err.str(), "window: " + path + ": entry 1: " + c.says + "\n")
        << err.str().substr(0, 300);
  }
}

// A record that stops being writable, at its first line or at an entry, is said on `err` when
// the write fails, and only then; the program goes on to its end, and the run's status says
// the record failed where the program's own says all went well.
TEST(RecordedRun, ARecordThatCannotBeWrittenIsSaidAtOnceAndTheProgramGoesOn) {
  const std::string header = "tolvo-record 1 demo ARG\n";
  const std::string says = "window: cannot write the record run.rec: No space left on device\n";
  const struct {
    std::size_t room;
    bool fails;
  } cases[] = {{0, true}, {header.size(), true}, {std::size_t{1} << 20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "room for " << c.room << " bytes");
    FillingBuffer buffer(c.room);
    std::ostream out(&buffer);
    std::ostringstream err;
    RecordedRun taped("window", "demo", err);
    taped.RecordTo(out, "run.rec", "ARG", false);
    std::string saidBetween;
    const int status = RunTaped(taped, "a b", nullptr, [&](Platform& p) {
      static_cast<void>(p.keyboard.ReadKey());
      saidBetween = err.str();
      return static_cast<int>(p.keyboard.ReadKey());
    });
    EXPECT_EQ(status, 'b');
    EXPECT_TRUE(taped.End(status));
    EXPECT_EQ(saidBetween, c.fails ? says : "");
    EXPECT_EQ(err.str(), c.fails ? says : "");
    EXPECT_EQ(taped.Status(0), c.fails ? kOutputError : 0);
    EXPECT_EQ(taped.Status(2), 2);
    if (c.fails) {
      EXPECT_EQ(buffer.Written(), header.substr(0, c.room));
    } else {
      EXPECT_TRUE(buffer.Written().ends_with("\nend 98\n")) << buffer.Written();
    }
  }
}

}  // namespace
}  // namespace platform
