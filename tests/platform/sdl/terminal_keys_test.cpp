#include "platform/sdl/terminal_keys.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "strokes.h"

namespace {

using platform::KeyBuffer;
using platform::KeyStroke;
using platform::sdl::TerminalKeyParser;
using platform::sdl::TerminalKeys;
using namespace keys_testing;

// Gaps after an ESC: one no machine is slow enough to reach, so the rest of a sequence always
// comes in time, and none at all.
constexpr std::chrono::milliseconds kNever = std::chrono::hours(24);
constexpr std::chrono::milliseconds kAtOnce{0};

Strokes Parse(std::string_view bytes) {
  TerminalKeyParser parser;
  Strokes out;
  for (char b : bytes) {
    parser.Feed(static_cast<std::uint8_t>(b), out);
  }
  parser.FlushPending(out);
  return out;
}

struct ParseCase {
  std::string_view bytes;
  Strokes strokes;
};

void ExpectParses(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    Strokes got = Parse(c.bytes);
    EXPECT_EQ(got, c.strokes) << testing::PrintToString(std::string(c.bytes)) << ": got "
                              << Show(got);
  }
}

TEST(TerminalKeyParser, Characters) {
  ExpectParses({
      {"aZ0 ~", {C('a'), C('Z'), C('0'), C(' '), C('~')}},
      {"\r\n", {C(13), C(13)}},
      {"\x7f\b", {C(8), C(8)}},
      {"\t\x01\x1a", {C(9), C(1), C(26)}},
      {std::string_view("\0", 1), {X(scan::kCtrlAt)}},
      {"é░ñ", {C(130), C(176), C(164)}},
      {"a€b", {C('a'), C('b')}},
      {"\xC3"
       "a\x80"
       "b\xFF",
       {C('a'), C('b')}},  // malformed UTF-8
  });
}

TEST(TerminalKeyParser, MovementKeys) {
  ExpectParses({
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {X(scan::kUp), X(scan::kDown), X(scan::kRight), X(scan::kLeft)}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {X(scan::kUp), X(scan::kDown), X(scan::kRight), X(scan::kLeft)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {X(scan::kHome), X(scan::kEnd), X(scan::kHome), X(scan::kEnd)}},
      {"\x1b[1~\x1b[7~\x1b[4~\x1b[8~",
       {X(scan::kHome), X(scan::kHome), X(scan::kEnd), X(scan::kEnd)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {X(scan::kIns), X(scan::kDel), X(scan::kPgUp), X(scan::kPgDn)}},
  });
}

TEST(TerminalKeyParser, FunctionKeys) {
  ExpectParses({
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {X(scan::kF1), X(scan::kF2), X(scan::kF3), X(scan::kF4)}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {X(scan::kF1), X(scan::kF2), X(scan::kF3), X(scan::kF4), X(scan::kF5)}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {X(scan::kF6), X(scan::kF7), X(scan::kF8), X(scan::kF9), X(scan::kF10)}},
      {"\x1b[23~\x1b[24~", {X(scan::kF11), X(scan::kF12)}},
      {"\x1b[[A\x1b[[E", {X(scan::kF1), X(scan::kF5)}},  // Linux console
      {"\x1b[Z", {X(scan::kShiftTab)}},
  });
}

TEST(TerminalKeyParser, ModifiedKeys) {
  ExpectParses({
      {"\x1b[1;5D\x1b[1;5C", {X(scan::kCtrlLeft), X(scan::kCtrlRight)}},
      {"\x1b[1;5H\x1b[1;5F", {X(scan::kCtrlHome), X(scan::kCtrlEnd)}},
      {"\x1b[5;5~\x1b[6;5~", {X(scan::kCtrlPgUp), X(scan::kCtrlPgDn)}},
      {"\x1bO5D", {X(scan::kCtrlLeft)}},  // old xterm
      {"\x1b[1;2P\x1b[15;5~\x1b[24;3~", {X(scan::kShiftF1), X(scan::kCtrlF5), X(scan::kAltF12)}},
      {"\x1b[1;2A\x1b[1;3B", {X(scan::kUp), X(scan::kDown)}},  // no PC codes: the plain keys
  });
}

TEST(TerminalKeyParser, ApplicationKeypad) {
  ExpectParses({
      {"\x1bOp\x1bOy\x1bOn\x1bOM\x1bOk", {C('0'), C('9'), C('.'), C(13), C('+')}},
  });
}

TEST(TerminalKeyParser, UnknownSequencesAreDroppedWhole) {
  ExpectParses({
      {"\x1b[99~a", {C('a')}},
      {"\x1b[200~hi\x1b[201~", {C('h'), C('i')}},  // bracketed paste marks
      {"\x1b[<0;10;5Mx", {C('x')}},                // mouse report
      {"\x1b[1;2;3Ab", {C('b')}},
      {"\x1b[?1uc", {C('c')}},
      {"\x1bOzd", {C('d')}},
      {"\x1b[[Ze", {C('e')}},
      {"\x1b[123456789012345678901234567890~f", {C('f')}},
      {"\x1b[99999999999999~g", {C('g')}},
  });
}

TEST(TerminalKeyParser, EscapeOnItsOwn) {
  ExpectParses({
      {"\x1b", {C(27)}},
      {"\x1b\x1b", {C(27), C(27)}},
      {"\x1b\x1b[A", {C(27), X(scan::kUp)}},
      {"\x1bx", {C(27), C('x')}},
      {"\x1b\r", {C(27), C(13)}},
      // A sequence cut short by a byte that cannot be in it: the byte still counts.
      {"\x1b[1\x03", {C(3)}},
      {"\x1b[1\x1b[A", {X(scan::kUp)}},
      // Cut short by the end: only a lone ESC is a key.
      {"\x1b[", {}},
      {"\x1b[1;5", {}},
      {"\x1bO", {}},
      {"\xC3", {}},
  });
}

TEST(TerminalKeyParser, EscapeWaitsForTheNextByteOrAFlush) {
  TerminalKeyParser parser;
  Strokes out;
  parser.Feed(27, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(parser.Pending());
  parser.Feed('[', out);
  parser.Feed('1', out);
  EXPECT_TRUE(out.empty());
  parser.Feed('~', out);
  EXPECT_EQ(out, Strokes{X(scan::kHome)});
  EXPECT_FALSE(parser.Pending());

  out.clear();
  parser.Feed(27, out);
  parser.FlushPending(out);
  EXPECT_EQ(out, Strokes{C(27)});
  EXPECT_FALSE(parser.Pending());
  parser.Feed('[', out);  // after the flush, a character of its own
  EXPECT_EQ(out, (Strokes{C(27), C('[')}));
}

// The write and read ends of a pipe, closed at the end.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    CloseWriter();
    close(fds_[0]);
  }
  int Reader() const { return fds_[0]; }
  void Write(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriter() {
    if (fds_[1] >= 0) {
      close(fds_[1]);
      fds_[1] = -1;
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

// Every key up to the end of input, through Wait.
Strokes WaitToTheEnd(TerminalKeys& keys) {
  Strokes all;
  KeyBuffer buffer;
  while (keys.Wait(buffer)) {
    for (KeyStroke k : Drain(buffer)) {
      all.push_back(k);
    }
  }
  EXPECT_TRUE(buffer.Empty());
  return all;
}

TEST(TerminalKeys, ReadsAPipeToItsEnd) {
  Pipe pipe;
  pipe.Write("ab\x1b[A\ré\x1b[15~\x1b");
  pipe.CloseWriter();
  TerminalKeys keys(pipe.Reader());
  Strokes got = WaitToTheEnd(keys);
  EXPECT_EQ(got, (Strokes{C('a'), C('b'), X(scan::kUp), C(13), C(130), X(scan::kF5), C(27)}))
      << Show(got);

  KeyBuffer buffer;
  EXPECT_FALSE(keys.Wait(buffer));
  keys.Poll(buffer);
  EXPECT_TRUE(buffer.Empty());
}

TEST(TerminalKeys, EmptyInputEndsAtOnce) {
  Pipe pipe;
  pipe.CloseWriter();
  TerminalKeys keys(pipe.Reader());
  KeyBuffer buffer;
  EXPECT_FALSE(keys.Wait(buffer));
}

TEST(TerminalKeys, KeepsTheKeysAFullBufferCannotTake) {
  Pipe pipe;
  std::string typed;
  Strokes expected;
  for (int i = 0; i < 40; ++i) {
    typed += static_cast<char>('a' + i % 26);
    expected.push_back(C('a' + i % 26));
  }
  pipe.Write(typed);
  pipe.CloseWriter();
  TerminalKeys keys(pipe.Reader());

  KeyBuffer buffer;
  keys.Poll(buffer);
  EXPECT_TRUE(buffer.Full());
  EXPECT_EQ(WaitToTheEnd(keys), Strokes(expected.begin() + 15, expected.end()));
}

TEST(TerminalKeys, PollNeverWaits) {
  Pipe pipe;
  TerminalKeys keys(pipe.Reader(), kNever);
  KeyBuffer buffer;
  keys.Poll(buffer);  // the writer is open and has written nothing
  EXPECT_TRUE(buffer.Empty());

  pipe.Write("x");
  keys.Poll(buffer);
  EXPECT_EQ(Drain(buffer), Strokes{C('x')});

  pipe.Write("\x1b[");  // half a sequence
  keys.Poll(buffer);
  EXPECT_TRUE(buffer.Empty());
  pipe.Write("B");
  keys.Poll(buffer);
  EXPECT_EQ(Drain(buffer), Strokes{X(scan::kDown)});
}

TEST(TerminalKeys, AnEscapeWaitsForTheRestOfItsSequenceUntilTheGapHasPassed) {
  Pipe pipe;
  TerminalKeys keys(pipe.Reader(), kNever);
  KeyBuffer buffer;
  pipe.Write("\x1b");
  keys.Poll(buffer);
  keys.Poll(buffer);
  EXPECT_TRUE(buffer.Empty());  // it might still become a sequence
  pipe.Write("[A");
  keys.Poll(buffer);
  EXPECT_EQ(Drain(buffer), Strokes{X(scan::kUp)});
}

TEST(TerminalKeys, AnEscapeWithNothingAfterItIsEscOnceTheGapHasPassed) {
  // Wait waits out the gap, however short.
  for (std::chrono::milliseconds gap : {kAtOnce, std::chrono::milliseconds(1)}) {
    Pipe pipe;
    TerminalKeys keys(pipe.Reader(), gap);
    KeyBuffer buffer;
    pipe.Write("\x1b");
    EXPECT_TRUE(keys.Wait(buffer));
    EXPECT_EQ(Drain(buffer), Strokes{C(27)}) << gap.count() << " ms";
  }
  // Polling alone gets it too.
  Pipe pipe;
  TerminalKeys keys(pipe.Reader(), kAtOnce);
  KeyBuffer buffer;
  pipe.Write("\x1b");
  keys.Poll(buffer);
  EXPECT_EQ(Drain(buffer), Strokes{C(27)});
  pipe.Write("[A");  // then no more a sequence
  keys.Poll(buffer);
  EXPECT_EQ(Drain(buffer), (Strokes{C('['), C('A')}));
}

// A pseudo-terminal in its usual cooked mode; the program reads the slave, the test types
// into the master.
class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &cooked_), 0);
    ASSERT_NE(cooked_.c_lflag & ICANON, 0u);
    ASSERT_NE(cooked_.c_lflag & ECHO, 0u);
  }
  void TearDown() override {
    if (typist_.joinable()) {
      typist_.join();
    }
    CloseMaster();
    close(slave_);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseMaster() {
    if (master_ >= 0) {
      close(master_);
      master_ = -1;
    }
  }
  void ExpectCooked() {
    termios now{};
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag, cooked_.c_lflag);
    EXPECT_EQ(now.c_iflag, cooked_.c_iflag);
    EXPECT_EQ(now.c_oflag, cooked_.c_oflag);
    EXPECT_EQ(now.c_cc[VMIN], cooked_.c_cc[VMIN]);
    EXPECT_EQ(now.c_cc[VTIME], cooked_.c_cc[VTIME]);
  }

  // Types `bytes` from another thread once the terminal is raw (or, if it never is, with an
  // Enter after them, so a wait ends and the test fails instead of hanging).
  void TypeWhenRaw(std::string bytes) {
    typist_ = std::thread([this, bytes] {
      for (int tries = 0; tries < 10000 && !sawRaw_; ++tries) {
        termios now{};
        if (tcgetattr(slave_, &now) == 0 && (now.c_lflag & ICANON) == 0) {
          raw_ = now;
          sawRaw_ = true;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      Type(sawRaw_ ? bytes : bytes + "\n");
    });
  }
  // Polls until `count` keys have come, or for some seconds, so a fault fails and never hangs.
  static Strokes PollFor(TerminalKeys& keys, std::size_t count) {
    Strokes got;
    KeyBuffer buffer;
    for (int tries = 0; tries < 5000 && got.size() < count; ++tries) {
      keys.Poll(buffer);
      for (KeyStroke k : Drain(buffer)) {
        got.push_back(k);
      }
      if (got.size() < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return got;
  }
  // Waits for the typist; true if it saw the terminal raw.
  bool TypedWhenRaw() {
    typist_.join();
    return sawRaw_;
  }

  int master_ = -1;
  int slave_ = -1;
  termios cooked_{};
  std::thread typist_;
  std::atomic<bool> sawRaw_{false};
  termios raw_{};  // as the typist saw it
};

TEST_F(Terminal, IsRawOnlyWhileWaiting) {
  TerminalKeys keys(slave_);
  TypeWhenRaw("q");
  KeyBuffer buffer;
  EXPECT_TRUE(keys.Wait(buffer));
  ASSERT_TRUE(TypedWhenRaw());
  EXPECT_EQ(Drain(buffer), Strokes{C('q')});  // no Enter needed
  EXPECT_EQ(raw_.c_lflag & ECHO, 0u);
  EXPECT_NE(raw_.c_lflag & ISIG, 0u);   // Ctrl+C still stops the program
  EXPECT_NE(raw_.c_oflag & OPOST, 0u);  // lines still print as lines
  ExpectCooked();
}

TEST_F(Terminal, KeysTypedBeforeTheReadArriveWithoutEnter) {
  TerminalKeys keys(slave_, kNever);
  KeyBuffer buffer;
  keys.Poll(buffer);
  EXPECT_TRUE(buffer.Empty());
  ExpectCooked();

  Type("x\x1b[D");
  Strokes got = PollFor(keys, 2);
  EXPECT_EQ(got, (Strokes{C('x'), X(scan::kLeft)})) << Show(got);
  ExpectCooked();
}

TEST_F(Terminal, EnterAndBackspaceAreKeys) {
  // Raw, the terminal neither edits the line nor turns CR into NL.
  TerminalKeys keys(slave_);
  TypeWhenRaw("a\x7f\r");
  KeyBuffer buffer;
  ASSERT_TRUE(keys.Wait(buffer));
  EXPECT_TRUE(TypedWhenRaw());
  Strokes got = Drain(buffer);
  for (KeyStroke k : PollFor(keys, 3 - got.size())) {
    got.push_back(k);
  }
  EXPECT_EQ(got, (Strokes{C('a'), C(8), C(13)})) << Show(got);
}

TEST_F(Terminal, EndsWhenTheTerminalHangsUp) {
  TerminalKeys keys(slave_);
  CloseMaster();
  KeyBuffer buffer;
  EXPECT_FALSE(keys.Wait(buffer));
  EXPECT_TRUE(buffer.Empty());
}

}  // namespace
