/*
 * Runs RecordFile on real files in a temporary directory and checks its fixed-size reads, its
 * replacing of whole files and the way a failing operation ends the program. Steps that may stop
 * run inside TestPlatform's Run, which returns the program's status, while the message lands in
 * text.err and is compared with StopLine. ReadRecord, ReadAll and Bytes convert between records
 * and strings so that cases can be written as plain text. The fault tests put MemoryFiles over a
 * DiskFileService and build a TestPlatform on it, then look in the directory to see that the old
 * content survived.
 */
#include "platform/record_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"
#include "support/memory_files.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace {

using platform::RecordFile;
using testing_support::MemoryFiles;
using testing_support::TempDir;
using testing_support::TestPlatform;
using Strings = std::vector<std::string>;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// The buffer is sized from RecordSize() because Read throws std::invalid_argument for a record of
// another length.
std::string ReadRecord(RecordFile& file, std::string_view place) {
  std::vector<std::uint8_t> record(file.RecordSize());
  file.Read(record, place);
  return {record.begin(), record.end()};
}

// Every record up to Eof.
Strings ReadAll(RecordFile& file) {
  // Needs an open file and starts at its current record, so callers Reset first to get the whole
  // content. Trailing bytes too few for a record are left out, as Eof is already true there.
  Strings records;
  while (!file.Eof("eof")) {
    records.push_back(ReadRecord(file, "read"));
  }
  return records;
}

// Gives the complete error output, newline included, so comparing text.err with it also shows that
// nothing else was printed. StopLine(103, "the place") is "Runtime error 103 at the place." and a
// newline.
std::string StopLine(int code, std::string_view place) {
  return "Runtime error " + std::to_string(code) + " at " + std::string(place) + ".\n";
}

// GoogleTest builds a new fixture for each test, so each starts with its own directory and
// machine. Within a test text.err is shared by all runs of machine_, which is why loops that
// expect one exact message build a machine per case.
class RecordFileTest : public testing::Test {
 protected:
  TempDir dir_;
  TestPlatform machine_;
};

// Seven bytes hold two whole records (7 / 3 = 2) and one byte over. Eof must answer true with that
// "g" still unread, and a read tried there stops with error 100 rather than giving a short record.
TEST_F(RecordFileTest, SevenBytesOfThreeByteRecordsAreTwoRecords) {
  RecordFile file(machine_.platform, dir_.Write("pit.dat", "abcdefg"), 3);
  const int status = machine_.Run([&] {
    file.Reset("opening");
    EXPECT_FALSE(file.Eof("eof"));
    EXPECT_EQ(ReadRecord(file, "first"), "abc");
    EXPECT_FALSE(file.Eof("eof"));
    EXPECT_EQ(ReadRecord(file, "second"), "def");
    EXPECT_TRUE(file.Eof("eof"));
    ReadRecord(file, "reading the third");
  });
  EXPECT_EQ(status, platform::kReadPastEnd);
  EXPECT_EQ(machine_.text.err.str(), StopLine(100, "reading the third"));
}

TEST_F(RecordFileTest, RecordsUpToEof) {
  struct Case {
    std::string content;
    std::size_t recordSize;
    Strings records;
  };
  // The first two contents hold no whole record, so Eof must be true straight after Reset.
  const Case cases[] = {
      {"", 3, {}},
      {"ab", 3, {}},
      {"abc", 3, {"abc"}},
      {"abcdefg", 3, {"abc", "def"}},
      {"abcdefgh", 4, {"abcd", "efgh"}},
      {"xyz", 1, {"x", "y", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.content << "' in records of " << c.recordSize);
    RecordFile file(machine_.platform, dir_.Write("data", c.content), c.recordSize);
    Strings records;
    EXPECT_EQ(machine_.Run([&] {
      file.Reset("opening");
      records = ReadAll(file);
      file.Close("closing");
    }),
              0);
    EXPECT_EQ(records, c.records);
  }
  // One check after the loop is enough, since all the cases ran on the same machine_.
  EXPECT_EQ(machine_.text.err.str(), "");
}

TEST_F(RecordFileTest, OneByteRecordsReadBackAcrossManyBuffers) {
  std::string content(24775, '\0');
  // 13 is odd, so i * 13 % 256 passes through all 256 byte values before it repeats. No value is
  // then special to the reader, and a byte lost or doubled where one buffer meets the next shifts
  // the rest and shows in the comparison.
  for (std::size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<char>(i * 13 % 256);
  }
  RecordFile file(machine_.platform, dir_.Write("tunes.dat", content), 1);
  std::string back;
  EXPECT_EQ(machine_.Run([&] {
    file.Reset("opening");
    for (const std::string& record : ReadAll(file)) {
      back += record;
    }
  }),
            0);
  EXPECT_EQ(back, content);
}

TEST_F(RecordFileTest, ResetStartsAgainAndCommitsAFileBeingReplaced) {
  const std::string name = dir_.Write("data", "abcdef");
  RecordFile file(machine_.platform, name, 3);
  EXPECT_EQ(machine_.Run([&] {
    file.Reset("opening");
    EXPECT_EQ(ReadRecord(file, "read"), "abc");
    // One record has been read by now, so getting "abc" again shows that Reset returns to the
    // start.
    file.Reset("reopening");
    EXPECT_EQ(ReadAll(file), (Strings{"abc", "def"}));
    file.Rewrite("saving");
    file.Write(Bytes("xyz"), "writing");
    // There is no Close between Write and this Reset: Reset itself has to put the new content in
    // place before it reads.
    file.Reset("reading back");
    EXPECT_EQ(ReadAll(file), Strings{"xyz"});
  }),
            0);
  EXPECT_EQ(dir_.Read("data"), "xyz");
}

TEST_F(RecordFileTest, RewriteReplacesTheWholeOldContent) {
  const std::string name = dir_.Write("data", "a long old content");
  // A newly created file would commonly get 0644, so 0640 shows whether the replacement takes over
  // the old file's permissions.
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  RecordFile file(machine_.platform, name, 2);
  EXPECT_EQ(machine_.Run([&] {
    file.Rewrite("saving");
    file.Write(Bytes("ne"), "writing");
    file.Write(Bytes("w!"), "writing");
    // Both records are written, yet the name still shows the old content; the change becomes
    // visible at Close.
    EXPECT_EQ(dir_.Read("data"), "a long old content");
    file.Close("closing");
  }),
            0);
  EXPECT_EQ(dir_.Read("data"), "new!");
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir_.Entries(), Strings{"data"});
}

TEST_F(RecordFileTest, DroppedWithoutCloseTheOldFileStays) {
  const std::string name = dir_.Write("data", "old");
  {
    // The inner scope destroys the file before the checks below, so they see what its destructor
    // leaves: no new content and no extra directory entry.
    RecordFile file(machine_.platform, name, 3);
    EXPECT_EQ(machine_.Run([&] {
      file.Rewrite("saving");
      file.Write(Bytes("new"), "writing");
    }),
              0);
  }
  EXPECT_EQ(dir_.Read("data"), "old");
  EXPECT_EQ(dir_.Entries(), Strings{"data"});
}

// TryReset returns the code, 0 for success, where Reset would stop. Run ending with 0 and an empty
// text.err show that the program carried on.
TEST_F(RecordFileTest, TryResetAnswersTheErrorWithoutStopping) {
  RecordFile missing(machine_.platform, dir_.Path("missing"), 3);
  RecordFile present(machine_.platform, dir_.Write("present", "abc"), 3);
  EXPECT_EQ(machine_.Run([&] {
    EXPECT_EQ(missing.TryReset(), platform::kFileNotFound);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(present.TryReset(), 0);
    EXPECT_TRUE(present.IsOpen());
  }),
            0);
  EXPECT_EQ(machine_.text.err.str(), "");
}

TEST_F(RecordFileTest, OperationsOnAFileNotOpenAreError103) {
  const std::string name = dir_.Write("data", "abcdef");
  // Three bytes, the file's record size, so that Write fails for the closed file and not for a
  // wrong length.
  const std::vector<std::uint8_t> record = Bytes("xyz");
  struct Case {
    const char* what;
    std::function<void(RecordFile&)> operation;
  };
  const Case cases[] = {
      {"eof", [](RecordFile& f) { ADD_FAILURE() << "Eof answered " << f.Eof("the place"); }},
      {"read", [](RecordFile& f) { ReadRecord(f, "the place"); }},
      {"write", [&](RecordFile& f) { f.Write(record, "the place"); }},
      {"close", [](RecordFile& f) { f.Close("the place"); }},
  };
  for (const Case& c : cases) {
    for (bool wasOpen : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (wasOpen ? " after Close" : " never opened"));
      TestPlatform machine;
      RecordFile file(machine.platform, name, 3);
      EXPECT_EQ(machine.Run([&] {
        if (wasOpen) {
          file.Reset("opening");
          file.Close("closing");
        }
        c.operation(file);
      }),
                platform::kFileNotOpen);
      EXPECT_EQ(machine.text.err.str(), StopLine(103, "the place"));
    }
  }
  EXPECT_EQ(dir_.Read("data"), "abcdef");
}

// A wrong buffer length is thrown as an exception, not turned into a runtime error. The file is
// open here, so error 103 cannot come first.
TEST_F(RecordFileTest, RecordOfTheWrongSizeIsAProgramFault) {
  RecordFile file(machine_.platform, dir_.Write("data", "abcdef"), 3);
  std::vector<std::uint8_t> record(2);
  machine_.Run([&] {
    file.Reset("opening");
    EXPECT_THROW(file.Read(record, "read"), std::invalid_argument);
    EXPECT_THROW(file.Write(record, "write"), std::invalid_argument);
  });
}

// Steps that stop at the place they name.
void Open(RecordFile& file) {
  file.Reset("loading");
}
void Save(RecordFile& file) {
  file.Rewrite("saving");
}
// The two steps name different places, so the expected message also proves that the open succeeded
// and the read stopped.
void OpenAndRead(RecordFile& file) {
  file.Reset("opening");
  ReadRecord(file, "loading");
}
void SaveAndWrite(RecordFile& file) {
  file.Rewrite("opening");
  file.Write(Bytes("abc"), "saving");
}
void SaveAndClose(RecordFile& file) {
  file.Rewrite("opening");
  file.Write(Bytes("abc"), "writing");
  file.Close("saving");
}

TEST_F(RecordFileTest, DiskErrorsStopTheProgram) {
  ASSERT_EQ(mkdir(dir_.Path("dir").c_str(), 0755), 0);
  dir_.Write("short", "ab");
  struct Case {
    std::string name;
    void (*operation)(RecordFile&);
    int status;
    const char* place;
  };
  // A missing last name is "file not found", a missing directory before it "path not found".
  // "short" holds 2 bytes, one less than a record. /dev/full can be opened but fails writes for
  // lack of space, so the stop must come at Write.
  const Case cases[] = {
      {dir_.Path("missing"), Open, platform::kFileNotFound, "loading"},
      {dir_.Path("nowhere/file"), Open, platform::kPathNotFound, "loading"},
      {dir_.Path("nowhere/file"), Save, platform::kPathNotFound, "saving"},
      {dir_.Path("dir"), Open, platform::kAccessDenied, "loading"},
      {dir_.Path("dir"), Save, platform::kAccessDenied, "saving"},
      {dir_.Path("short"), OpenAndRead, platform::kReadPastEnd, "loading"},
      {"/dev/full", SaveAndWrite, platform::kDiskWriteError, "saving"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform machine;
    RecordFile file(machine.platform, c.name, 3);
    EXPECT_EQ(machine.Run([&] { c.operation(file); }), c.status);
    EXPECT_EQ(machine.text.err.str(), StopLine(c.status, c.place));
  }
  // Failed saves must leave nothing behind; only the two entries made above remain.
  EXPECT_EQ(dir_.Entries(), (Strings{"dir", "short"}));
}

TEST_F(RecordFileTest, InjectedFaultsStopTheProgram) {
  const std::string name = dir_.Write("data", "abcdef");
  struct Case {
    const char* what;
    std::function<void(MemoryFiles&)> arrange;
    void (*operation)(RecordFile&);
    int status;
    const char* place;
  };
  // A read error gives 100, the same code as reading past the end, and a failing close gives 101
  // like a failing write.
  const Case cases[] = {
      {"file not found", [&](MemoryFiles& f) { f.FailOpen(name, 2); }, Open, 2, "loading"},
      {"path not found", [&](MemoryFiles& f) { f.FailOpen(name, 3); }, Save, 3, "saving"},
      {"too many files", [](MemoryFiles& f) { f.FailOpen("", 4); }, Open, 4, "loading"},
      {"access denied", [&](MemoryFiles& f) { f.FailOpen(name, 5); }, Save, 5, "saving"},
      {"read error", [&](MemoryFiles& f) { f.FailRead(name, 0); }, OpenAndRead, 100, "loading"},
      {"write error", [&](MemoryFiles& f) { f.FailWrite(name, 0); }, SaveAndWrite, 101, "saving"},
      {"close error", [&](MemoryFiles& f) { f.FailClose(name); }, SaveAndClose, 101, "saving"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each object here is built on the one before it, and this order destroys them in reverse.
    platform::DiskFileService disk;
    MemoryFiles faulty(disk);
    c.arrange(faulty);
    TestPlatform machine(&faulty);
    RecordFile file(machine.platform, name, 3);
    EXPECT_EQ(machine.Run([&] { c.operation(file); }), c.status);
    EXPECT_EQ(machine.text.err.str(), StopLine(c.status, c.place));
    EXPECT_EQ(dir_.Read("data"), "abcdef");
  }
  // The directory is listed after the loop, when the RecordFile of every case has been destroyed.
  EXPECT_EQ(dir_.Entries(), Strings{"data"});
}

TEST_F(RecordFileTest, SaveThatFailsHalfWayLeavesTheOldFileWhole) {
  const std::string old = "the old file, thirty bytes....";
  const std::string name = dir_.Write("save.dat", old);
  struct Case {
    const char* what;
    std::function<void(MemoryFiles&)> arrange;
  };
  // The program writes ten records of 3 bytes, 30 in all, as long as the old file. Byte 7 lies
  // inside the third record (bytes 6 to 8) and byte 28 inside the last (27 to 29). With the
  // failing close all ten writes succeed and only Close stops.
  const Case cases[] = {
      {"disk full after 7 bytes, partly written",
       [&](MemoryFiles& f) { f.FailWrite(name, 7, 101, true); }},
      {"disk full after 7 bytes", [&](MemoryFiles& f) { f.FailWrite(name, 7, 101, false); }},
      {"disk full at the last record", [&](MemoryFiles& f) { f.FailWrite(name, 28); }},
      {"failing close", [&](MemoryFiles& f) { f.FailClose(name); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::DiskFileService disk;
    MemoryFiles faulty(disk);
    c.arrange(faulty);
    TestPlatform machine(&faulty);
    // The file belongs to the program, so the stop unwinds it.
    EXPECT_EQ(machine.Run([&] {
      RecordFile file(machine.platform, name, 3);
      file.Rewrite("saving");
      for (int i = 0; i < 10; ++i) {
        file.Write(Bytes("new"), "saving");
      }
      file.Close("saving");
    }),
              platform::kDiskWriteError);
    EXPECT_EQ(machine.text.err.str(), StopLine(101, "saving"));
    EXPECT_EQ(dir_.Read("save.dat"), old);
    EXPECT_EQ(dir_.Entries(), Strings{"save.dat"});
  }
}

}  // namespace
