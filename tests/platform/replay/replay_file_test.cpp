/*
 * Checks the text form of an input record: a first line with version, program and argument, then
 * one line for each entry. FormatEntry and ParseEntry are held against one table in both
 * directions, and near misses of valid lines must be refused with a reason. RecordWriter is driven
 * step by step to see how it folds clock readings and empty polls into counted lines, and when
 * those reach the stream. ParseRecord then reads whole texts, some of them cut or damaged. The
 * helpers at the top set just the fields an entry's line carries and leave the rest at their
 * defaults, so that a parsed entry can compare equal.
 */
#include "platform/replay/replay_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace platform {
namespace {

// isPointer keeps its default, by which the item is written as a key: c and the code for a
// character, e and the code for an extended key.
RecordItem Key(KeyStroke key) {
  RecordItem item;
  item.key = key;
  return item;
}

// The flag has to be set along with the event, as it tells a pointer item from a key.
RecordItem Pointer(PointerEvent event) {
  RecordItem item;
  item.isPointer = true;
  item.pointer = event;
  return item;
}

// The counts are for one hundredth of a second, and stretches says how many successive hundredths
// repeat them. A single stretch is left out of the line: 1 reading and 0 polls give "clock
// 12:00:05.01 1 0".
RecordEntry Clock(TimeOfDay t, std::uint64_t readings, std::uint64_t polls,
                  std::uint64_t stretches = 1) {
  RecordEntry e;
  e.kind = RecordEntry::Kind::kClock;
  e.time = t;
  e.readings = readings;
  e.polls = polls;
  e.stretches = stretches;
  return e;
}

// Empty polls that have no clock reading to be counted with.
RecordEntry Idle(std::uint64_t polls) {
  RecordEntry e;
  e.kind = RecordEntry::Kind::kIdle;
  e.polls = polls;
  return e;
}

// Serves kPoll, kWait and kInput. A poll's line has no place for ms, so poll entries pass 0;
// another value would not survive being read back.
RecordEntry Brought(RecordEntry::Kind kind, std::uint64_t ms, std::vector<RecordItem> items) {
  RecordEntry e;
  e.kind = kind;
  e.ms = ms;
  e.items = std::move(items);
  return e;
}

// Length and checksum belong to a successful open of an existing file. After an error, or for
// kReplace, the line ends at the error code, so both stay 0.
RecordEntry File(std::string name, OpenMode mode, int error, std::uint64_t length = 0,
                 std::uint64_t checksum = 0) {
  RecordEntry e;
  e.kind = RecordEntry::Kind::kFile;
  e.name = std::move(name);
  e.mode = mode;
  e.error = error;
  e.length = length;
  e.checksum = checksum;
  return e;
}

RecordEntry End(int status) {
  RecordEntry e;
  e.kind = RecordEntry::Kind::kEnd;
  e.status = status;
  return e;
}

RecordEntry RealClock() {
  RecordEntry e;
  e.kind = RecordEntry::Kind::kRealClock;
  return e;
}

TEST(InputRecord, EveryEntryKindIsOneLineThatReadsBackTheSame) {
  using Kind = RecordEntry::Kind;
  struct Case {
    RecordEntry entry;
    std::string line;
  };
  // Numbers at the edges show the fixed widths: hundredth 1 is written "01" and checksum 1 as
  // sixteen hex digits. A wait may bring nothing, while the polls here always carry a key. Code 0
  // appears only as an extended key.
  const std::vector<Case> cases = {
      {Clock({12, 0, 5, 1}, 1, 0), "clock 12:00:05.01 1 0"},
      {Clock({23, 59, 59, 99}, 10, 4, 100), "clock 23:59:59.99 10 4 100"},
      {Idle(37), "idle 37"},
      {Brought(Kind::kPoll, 0, {Key(KeyStroke::Char('x'))}), "poll c120"},
      {Brought(Kind::kPoll, 0, {Key(KeyStroke::Extended(77)), Key(KeyStroke::Char(255))}),
       "poll e77 c255"},
      {Brought(Kind::kWait, 0, {}), "wait 0"},
      {Brought(Kind::kWait, 1502, {Key(KeyStroke::Char(13)), Key(KeyStroke::Extended(0))}),
       "wait 1502 c13 e0"},
      {Brought(Kind::kInput, 40,
               {Pointer(PointerEvent::Press(0, 479)), Pointer(PointerEvent::Drag(639, 7))}),
       "input 40 p0,479 d639,7"},
      {File("Tolvo.Scr", OpenMode::kReadWrite, 0, 960, 0xfd4a9c5c467a0165),
       "file Tolvo.Scr rw 0 960 fd4a9c5c467a0165"},
      {File("Tolvo.p1", OpenMode::kRead, 0, 0, 1), "file Tolvo.p1 r 0 0 0000000000000001"},
      {File("Tolvo.Scr", OpenMode::kReadWrite, 2), "file Tolvo.Scr rw 2"},
      {File("Tolvo.Scr", OpenMode::kReplace, 0), "file Tolvo.Scr new 0"},
      // A name is one word: blanks, '%' and bytes outside ASCII are written as %XX.
      {File("a b%\n\xe9.pic", OpenMode::kReplace, 5), "file a%20b%25%0A%E9.pic new 5"},
      {End(0), "end 0"},
      {End(65), "end 65"},
      {RealClock(), "real-clock"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatEntry(c.entry), c.line);
    // A new entry for each case, so that no field left from an earlier line can take part in the
    // comparison.
    RecordEntry read;
    std::string error;
    ASSERT_TRUE(ParseEntry(c.line, read, error)) << c.line << ": " << error;
    EXPECT_EQ(read, c.entry) << c.line;
  }
}

TEST(InputRecord, LinesThatAreNoEntryAreRefused) {
  // Most of these differ from a valid line in one detail. Numbers are plain digits, so even "+1"
  // is refused, and character codes end at 255, which the test above accepts.
  const std::vector<std::string> lines = {
      "",
      "tick 3",
      "clock 12:00:05.01 1",        // no polls
      "clock 12:00:05.01 0 3",      // a stretch is read at least once
      "clock 12:00:05.01 1 0 0",    // of no hundredths
      "clock 24:00:00.00 1 0",      // no such time
      "clock 12:00:05 1 0",         // no hundredth
      "clock 12:00:05.01 1 0 1 1",  // too much
      "clock 12:00:05.01 -1 0",
      "clock 12:00:05.01 +1 0",
      "idle",
      "idle 0",
      "idle 3x",
      "poll",     // a poll that brought nothing is counted in idle or clock
      "poll c0",  // character 0 marks an extended key
      "poll c256",
      "poll k97",
      "poll p1",
      "poll p1,",
      "wait",
      "wait c97",
      "input 4 d1;2",
      "file Tolvo.Scr rw 0",           // no length and checksum
      "file Tolvo.Scr rw 0 960 fd4a",  // a short checksum
      "file Tolvo.Scr rw 0 960 fd4a9c5c467a016z",
      "file Tolvo.Scr rw 2 960 fd4a9c5c467a0165",  // a failed open has no content
      "file Tolvo.Scr new 0 960 fd4a9c5c467a0165",
      "file Tolvo.Scr w 0",
      "file Tolvo%2 new 0",  // a cut escape
      "file Tolvo%zz new 0",
      "file Tolvo.Scr new -1",
      "end",
      "end zero",
      "real-clock 1",
  };
  for (const std::string& line : lines) {
    RecordEntry entry;
    std::string error;
    EXPECT_FALSE(ParseEntry(line, entry, error)) << line;
    // Refusing is not enough: the parser must also say why.
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(InputRecord, TheFirstLineNamesTheVersionTheProgramAndItsArgument) {
  // Without an argument the line ends after the program, with no trailing blank. A blank inside
  // the argument is escaped as in file names, which keeps it one word.
  EXPECT_EQ(RecordHeader("tolvo", ""), "tolvo-record 1 tolvo");
  EXPECT_EQ(RecordHeader("picedit", "my pic"), "tolvo-record 1 picedit my%20pic");
  struct Case {
    std::string line;
    bool good;
    std::string program;
    std::string argument;
  };
  // The version must match as text, so "01" is refused although it equals 1. An unescaped blank in
  // the argument makes a word too many.
  const std::vector<Case> cases = {
      {"tolvo-record 1 tolvo", true, "tolvo", ""},
      {"tolvo-record 1 picedit my%20pic", true, "picedit", "my pic"},
      {"tolvo-record 2 tolvo", false, "", ""},
      {"tolvo-record 01 tolvo", false, "", ""},
      {"tolvo-record 1", false, "", ""},
      {"tolvo-record tolvo", false, "", ""},
      {"tolvo-record 1 tolvo a b", false, "", ""},
      {"tolvo-records 1 tolvo", false, "", ""},
      {"key enter", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string program;
    std::string argument;
    EXPECT_EQ(ParseRecordHeader(c.line, program, argument), c.good) << c.line;
    // The two outputs are compared only for a good line; what a refused one leaves in them is not
    // laid down here.
    if (c.good) {
      EXPECT_EQ(program, c.program) << c.line;
      EXPECT_EQ(argument, c.argument) << c.line;
    }
  }
}

TEST(InputRecord, TheWriterCountsReadingsAndEmptyPollsAndTheStretchesThatRepeatThem) {
  using Kind = RecordEntry::Kind;
  const TimeOfDay t{12, 0, 1, 50};
  // Steps name times as hundredths after 12:00:01.50, so 3 stands for 12:00:01.53.
  auto at = [&](std::uint32_t h) { return AddHundredths(t, h); };
  // One step of the program: a reading, an empty poll, or another entry.
  struct Step {
    char what;  // 'c' reading at hundredth n, 'i' empty poll, 'k' a poll with a key, 'e' end
    // Used by 'c' alone; the other steps leave it at 0.
    std::uint32_t n = 0;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string text;  // after the first line
  };
  // Five readings, each followed by an empty poll, in every hundredth. All hundredths thus have
  // the counts 5 5 and can be folded: steady(0, 3) makes 30 steps but the one line "clock
  // 12:00:01.50 5 5 3".
  auto steady = [](std::uint32_t from, std::uint32_t hundredths) {
    std::vector<Step> steps;
    for (std::uint32_t h = from; h < from + hundredths; ++h) {
      for (int i = 0; i < 5; ++i) {
        steps.push_back({'c', h});
        steps.push_back({'i'});
      }
    }
    return steps;
  };
  // Takes a by value, so it can be extended and returned without changing the caller's list.
  auto plus = [](std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Polls before the first reading are counted with it, later ones with the reading before them:
  // two before and one between give 2 readings and 3 polls. Hundredths share a line only if they
  // follow each other directly with equal counts and no other entry between. A line covers at most
  // 100 of them, so 230 become 100, 100 and 30, starting at 1.50, 2.50 and 3.50.
  const std::vector<Case> cases = {
      {"readings of one hundredth",
       {{'c', 0}, {'c', 0}, {'c', 0}, {'e'}},
       "clock 12:00:01.50 3 0\nend 0\n"},
      {"polls before and among the readings",
       {{'i'}, {'i'}, {'c', 0}, {'i'}, {'c', 0}, {'e'}},
       "clock 12:00:01.50 2 3\nend 0\n"},
      {"polls alone", {{'i'}, {'i'}, {'k'}, {'i'}, {'e'}}, "idle 2\npoll c97\nidle 1\nend 0\n"},
      {"a new hundredth",
       {{'c', 0}, {'i'}, {'c', 1}, {'e'}},
       "clock 12:00:01.50 1 1\nclock 12:00:01.51 1 0\nend 0\n"},
      {"steady hundredths", plus(steady(0, 40), {{'e'}}), "clock 12:00:01.50 5 5 40\nend 0\n"},
      {"a steady second at most", plus(steady(0, 230), {{'e'}}),
       "clock 12:00:01.50 5 5 100\nclock 12:00:02.50 5 5 100\nclock 12:00:03.50 5 5 30\nend 0\n"},
      {"a key breaks the stretch", plus(plus(steady(0, 3), {{'k'}}), plus(steady(3, 2), {{'e'}})),
       "clock 12:00:01.50 5 5 3\npoll c97\nclock 12:00:01.53 5 5 2\nend 0\n"},
      {"a gap in the hundredths", plus(plus(steady(0, 2), steady(5, 2)), {{'e'}}),
       "clock 12:00:01.50 5 5 2\nclock 12:00:01.55 5 5 2\nend 0\n"},
      {"other counts",
       {{'c', 0}, {'c', 1}, {'c', 1}, {'c', 2}, {'e'}},
       "clock 12:00:01.50 1 0\nclock 12:00:01.51 2 0\nclock 12:00:01.52 1 0\nend 0\n"},
      {"the same reading after a key",
       {{'c', 0}, {'k'}, {'c', 0}, {'e'}},
       "clock 12:00:01.50 1 0\npoll c97\nclock 12:00:01.50 1 0\nend 0\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    RecordWriter writer(out, "tolvo", "");
    for (const Step& s : c.steps) {
      if (s.what == 'c') {
        writer.ClockRead(at(s.n));
      } else if (s.what == 'i') {
        writer.EmptyPoll();
      } else if (s.what == 'k') {
        // Adding any entry first writes out the pending counts, so what follows starts a new line
        // even at the same clock reading.
        writer.Add(Brought(Kind::kPoll, 0, {Key(KeyStroke::Char('a'))}));
      } else {
        // Every list of steps ends with 'e', which brings out the last counts before the text is
        // compared.
        writer.Add(End(0));
      }
    }
    EXPECT_EQ(out.str(), "tolvo-record 1 tolvo\n" + c.text) << c.name;
  }
}

TEST(InputRecord, WhatTheWriterCountsIsWrittenAtTheNextEntryOrAtFinish) {
  std::ostringstream out;
  RecordWriter writer(out, "tolvo", "");
  EXPECT_EQ(out.str(), "tolvo-record 1 tolvo\n") << "the first line at once";
  writer.ClockRead({12, 0, 0, 0});
  writer.EmptyPoll();
  // The line cannot be written yet, because the next reading or empty poll may still raise its
  // counts.
  EXPECT_EQ(out.str(), "tolvo-record 1 tolvo\n") << "still counting";
  writer.Finish();
  EXPECT_EQ(out.str(), "tolvo-record 1 tolvo\nclock 12:00:00.00 1 1\n");
  // Finish has cleared the counts along with writing them. This poll has no reading to join and
  // becomes "idle 1", and the clock line is not repeated.
  writer.EmptyPoll();
  writer.Finish();
  EXPECT_EQ(out.str(), "tolvo-record 1 tolvo\nclock 12:00:00.00 1 1\nidle 1\n");
}

// What is written is on the disk at once, for a run that is killed.
TEST(InputRecord, EachEntryWrittenIsOnTheDiskAtOnce) {
  testing_support::TempDir dir;
  const std::string path = dir.Path("run.rec");
  std::ofstream file(path, std::ios::binary);
  RecordWriter writer(file, "tolvo", "");
  // The path is read separately while the stream is still open, so only what the writer has
  // flushed can be seen.
  EXPECT_EQ(dir.Read("run.rec"), "tolvo-record 1 tolvo\n");
  writer.ClockRead({12, 0, 0, 0});
  writer.EmptyPoll();
  // One Add puts two lines on the disk, the pending clock counts and then the wait itself, in the
  // order they happened.
  writer.Add(Brought(RecordEntry::Kind::kWait, 30, {Key(KeyStroke::Char(27))}));
  EXPECT_EQ(dir.Read("run.rec"), "tolvo-record 1 tolvo\nclock 12:00:00.00 1 1\nwait 30 c27\n");
  writer.EmptyPoll();
  writer.Finish();
  EXPECT_EQ(dir.Read("run.rec"),
            "tolvo-record 1 tolvo\nclock 12:00:00.00 1 1\nwait 30 c27\nidle 1\n");
}

TEST(InputRecord, ARecordIsReadUpToItsCutOrItsFirstBadLine) {
  struct Case {
    std::string text;
    bool isRecord;
    std::size_t entries;
    bool fault;
  };
  // Only a complete and valid first line makes the text a record; a carriage return before its
  // newline is enough to refuse it. After that a cut last line is dropped without a fault, while a
  // complete bad line sets the fault and ends the reading: the "end 0" after "idle x" is not
  // counted.
  const std::vector<Case> cases = {
      {"tolvo-record 1 tolvo\nclock 12:00:00.00 1 0\nidle 3\nend 0\n", true, 3, false},
      // A last line without its end was cut: "idle 3" could have been "idle 37".
      {"tolvo-record 1 tolvo\nclock 12:00:00.00 1 0\nidle 3", true, 1, false},
      {"tolvo-record 1 tolvo\n", true, 0, false},
      {"tolvo-record 1 tolvo\nclock 12:00:00.00 1 0\nidle x\nend 0\n", true, 1, true},
      {"tolvo-record 1 tolvo\r\nend 0\n", false, 0, false},
      {"tolvo-record 1 tolvo", false, 0, false},  // its first line cut
      {"", false, 0, false},
      {"key enter\nkey esc\n", false, 0, false},
  };
  for (const Case& c : cases) {
    Record record;
    EXPECT_EQ(ParseRecord(c.text, record), c.isRecord) << c.text;
    if (c.isRecord) {
      EXPECT_EQ(record.program, "tolvo");
      EXPECT_EQ(record.entries.size(), c.entries) << c.text;
      EXPECT_EQ(!record.fault.empty(), c.fault) << c.text;
    }
  }
}

}  // namespace
}  // namespace platform
