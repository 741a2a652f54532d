/*
 * Checks how tune files are decoded into notes and encoded back, and how a bad file ends the
 * program. The fixture makes a temporary directory the current one, so the tests use plain file
 * names and look at the bytes on disk through dir_. File access passes through MemoryFiles, which
 * can be told to fail at an open or an offset, and Run turns a stop in the called code into a
 * status to compare.
 */
#include "music/tune_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "music/note.h"
#include "support/memory_files.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"
#include "tune_bytes.h"

namespace {

using music::Note;
using music::Tune;
using music::fixtures::FileBytes;
using testing_support::CurrentDirectory;
using testing_support::MemoryFiles;
using testing_support::TempDir;
using testing_support::TestPlatform;

// n notes that differ from one another in both fields and in both frequency bytes.
std::vector<Note> Distinct(std::size_t n) {
  std::vector<Note> notes;
  for (std::size_t i = 0; i < n; ++i) {
    // 257 is 0x0101, so a step moves both bytes of the frequency: 3, 260, 517. Large values wrap
    // in the casts, as at i = 255, where 65538 becomes 2, but both factors are odd, so 256 notes
    // in a row still differ in each field.
    notes.push_back({static_cast<std::uint16_t>(i * 257 + 3), static_cast<std::uint8_t>(i * 7)});
  }
  return notes;
}

class TuneFileTest : public testing::Test {
 protected:
  TuneFileTest() : here_(dir_.path()), faulty_(disk_), t_(&faulty_) {}

  // Reads the file as the game does; the status is the program's.
  int Read(const std::string& name, Tune& tune) {
    return t_.Run([&] { tune = music::ReadTuneFile(t_.platform, name); });
  }

  // The order of these members matters: they are built from top to bottom, and faulty_ needs
  // disk_, while t_ takes a pointer to faulty_.
  TempDir dir_;
  CurrentDirectory here_;
  platform::DiskFileService disk_;
  MemoryFiles faulty_;
  TestPlatform t_;
};

TEST_F(TuneFileTest, TheNewTuneIsC40905AndReadsBack) {
  ASSERT_EQ(t_.Run([&] { music::WriteTuneFile(t_.platform, "new.tun", music::kNewTune); }), 0);
  // The frequency is stored low byte first: C4 09 is 0x09C4, or 2500, and 05 is the duration.
  EXPECT_EQ(dir_.Read("new.tun"), "\xC4\x09\x05");
  Tune tune;
  ASSERT_EQ(Read("new.tun", tune), 0) << t_.text.err.str();
  EXPECT_EQ(tune.lastNoteIndex, 0);
  EXPECT_EQ(tune.notes, (std::vector<Note>{{2500, 5}}));
}

TEST_F(TuneFileTest, ReadsWholeRecordsOnlyAndAtMost256) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<Note> notes;
  };
  const std::vector<Note> n256 = Distinct(256);
  const std::vector<Note> n300 = Distinct(300);
  // In the first case 10 27 gives 10000 and 19 gives 25, then 00 01 gives 256 with duration 2, and
  // the seventh byte is dropped because it completes no record.
  const std::vector<Case> cases = {
      {"7 bytes", std::string("\x10\x27\x19\x00\x01\x02\x99", 7), {{10000, 25}, {256, 2}}},
      {"zeros as they are", std::string("\0\0\0\x0a\0\0\0\0\x07", 9), {{0, 0}, {10, 0}, {0, 7}}},
      {"765 + 2 bytes", FileBytes(Distinct(255)) + "ab", Distinct(255)},
      {"768 bytes", FileBytes(n256), n256},
      {"257 notes", FileBytes(Distinct(257)), n256},
      {"300 notes", FileBytes(n300), n256},
  };
  for (const Case& c : cases) {
    dir_.Write("t.tun", c.content);
    // Reading a byte behind the last whole record would be a fault.
    MemoryFiles faulty(disk_);
    // Integer division rounds down to whole records: 7 bytes put the fault at offset 6, and 767
    // bytes put it at 765.
    faulty.FailRead("t.tun", c.content.size() / music::kNoteRecordSize * music::kNoteRecordSize);
    TestPlatform t(&faulty);
    Tune tune;
    ASSERT_EQ(t.Run([&] { tune = music::ReadTuneFile(t.platform, "t.tun"); }), 0)
        << c.what << ": " << t.text.err.str();
    EXPECT_EQ(tune.lastNoteIndex, c.notes.size() - 1) << c.what;
    EXPECT_EQ(tune.notes, c.notes) << c.what;
  }
}

TEST_F(TuneFileTest, EachUnreadableFileIsTheRunTimeErrorStop) {
  struct Case {
    const char* what;
    const char* name;
    int status;
  };
  dir_.Write("empty.tun", "");
  dir_.Write("short.tun", "\xC4\x09");
  dir_.Write("locked.tun", "\xC4\x09\x05");
  faulty_.FailOpen("locked.tun", 5);
  const Case cases[] = {
      {"an empty file", "empty.tun", 100},
      {"two bytes", "short.tun", 100},
      {"a missing file", "missing.tun", 2},
      {"a read-only file", "locked.tun", 5},
  };
  for (const Case& c : cases) {
    TestPlatform t(&faulty_);
    Tune tune;
    EXPECT_EQ(t.Run([&] { tune = music::ReadTuneFile(t.platform, c.name); }), c.status) << c.what;
    EXPECT_EQ(t.text.err.str(), "Runtime error " + std::to_string(c.status) + " at ReadTuneFile.\n")
        << c.what;
  }
  // Reading leaves the file as it was, though it is opened for writing too.
  EXPECT_EQ(dir_.Read("short.tun"), "\xC4\x09");
}

TEST_F(TuneFileTest, WritingReplacesTheWholeFile) {
  // Nine notes take 27 bytes and five take 15, so a write that did not shorten the file would
  // leave old notes at its end.
  dir_.Write("t.tun", FileBytes(Distinct(9)));
  ASSERT_EQ(t_.Run([&] { music::WriteTuneFile(t_.platform, "t.tun", Distinct(5)); }), 0);
  EXPECT_EQ(dir_.Read("t.tun"), FileBytes(Distinct(5)));
  ASSERT_EQ(t_.Run([&] { music::WriteTuneFile(t_.platform, "t.tun", {}); }), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("t.tun")));
  EXPECT_EQ(dir_.Read("t.tun"), "");
}

TEST_F(TuneFileTest, AFailedWriteStopsAndKeepsTheOldFile) {
  struct Case {
    const char* what;
    void (*fault)(MemoryFiles&);
    int status;
  };
  // Six bytes hold two records, so the write fails with three of the five notes still to go.
  const Case cases[] = {
      {"a disk full after two notes", [](MemoryFiles& f) { f.FailWrite("t.tun", 6); }, 101},
      {"a read-only file", [](MemoryFiles& f) { f.FailOpen("t.tun", 5); }, 5},
  };
  for (const Case& c : cases) {
    dir_.Write("t.tun", FileBytes(Distinct(9)));
    MemoryFiles faulty(disk_);
    c.fault(faulty);
    TestPlatform t(&faulty);
    EXPECT_EQ(t.Run([&] { music::WriteTuneFile(t.platform, "t.tun", Distinct(5)); }), c.status)
        << c.what;
    EXPECT_EQ(t.text.err.str(),
              "Runtime error " + std::to_string(c.status) + " at WriteTuneFile.\n")
        << c.what;
    EXPECT_EQ(dir_.Read("t.tun"), FileBytes(Distinct(9))) << c.what;
  }
}

}  // namespace
