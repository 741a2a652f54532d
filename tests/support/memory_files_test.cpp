/*
 * Runs the same file steps against memory, against the disk through the memory service and, where
 * no faults are injected, against the disk alone, and compares what came back. Each case drives a
 * Transcript, which turns every answer into a line of text, so that two runs agree when their
 * lines are equal. No expected values are written down: the disk's answers are the measure.
 */
#include "support/memory_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_service.h"
#include "support/temp_dir.h"

namespace {

using platform::OpenFile;
using platform::OpenMode;
using testing_support::CurrentDirectory;
using testing_support::MemoryFiles;
using testing_support::TempDir;
using Strings = std::vector<std::string>;
using File = std::unique_ptr<OpenFile>;

// What a program sees of its files, step by step, as lines to compare.
class Transcript {
 public:
  explicit Transcript(platform::FileService& files) : files_(files) {}

  File Open(const std::string& name, OpenMode mode) {
    File file;
    // The error goes into the line, and a failed open leaves the file null, which later steps log
    // instead of using.
    Say("open " + name + ": " + std::to_string(files_.Open(name, mode, file)));
    return file;
  }
  void Read(const File& file, std::size_t count) {
    if (Missing(file)) {
      return;
    }
    std::vector<std::uint8_t> into(count);
    std::size_t got = 0;
    const int error = file->Read(into, got);
    // Only the bytes reported as read are logged, not the rest of the buffer.
    Say("read " + std::to_string(error) + " '" + std::string(into.begin(), into.begin() + got) +
        "'");
  }
  void Write(const File& file, std::string_view text) {
    if (Missing(file)) {
      return;
    }
    Say("write " + std::to_string(file->Write(
                       {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})));
  }
  void Where(const File& file) {
    if (Missing(file)) {
      return;
    }
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    const int sizeError = file->Size(size);
    const int positionError = file->Position(position);
    Say("size " + std::to_string(sizeError) + " " + std::to_string(size) + ", position " +
        std::to_string(positionError) + " " + std::to_string(position));
  }
  void Close(const File& file) {
    if (!Missing(file)) {
      Say("close " + std::to_string(file->Close()));
    }
  }
  // The file's whole content as a later reading finds it, or its error.
  void Content(const std::string& name) {
    File file;
    const int error = files_.Open(name, OpenMode::kRead, file);
    std::string text;
    std::uint8_t chunk[64];
    std::size_t got = 0;
    // Reading goes on in pieces of up to 64 bytes until one brings nothing, so longer content is
    // gathered whole.
    while (error == 0 && file->Read(chunk, got) == 0 && got > 0) {
      text.append(chunk, chunk + got);
    }
    Say(name + " holds " + (error == 0 ? "'" + text + "'" : "error " + std::to_string(error)));
  }

  Strings lines;

 private:
  void Say(std::string line) { lines.push_back(std::move(line)); }
  // Asking also logs the missing file, so each step asks just once.
  bool Missing(const File& file) {
    if (!file) {
      Say("no file open");
    }
    return !file;
  }
  platform::FileService& files_;
};

struct Case {
  const char* what;
  std::function<void(Transcript&)> steps;
  // Faults and marks, given the same to every memory service; none when empty.
  std::function<void(MemoryFiles&)> faults = nullptr;
};

void Inject(const Case& c, MemoryFiles& files) {
  if (c.faults) {
    c.faults(files);
  }
}

// Every case starts from a file "old" holding "abcdef" and no file "new".
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"missing files",
       [](Transcript& t) {
         // Neither mode creates a file; only kReplace does.
         t.Open("new", OpenMode::kRead);
         t.Open("new", OpenMode::kReadWrite);
       }},
      {"reading in pieces to the end and past it",
       [](Transcript& t) {
         auto f = t.Open("old", OpenMode::kRead);
         // The reads give 'abcd', then 'ef', then nothing, each without an error. The write is
         // refused because the file is open for reading only, and the content stays.
         t.Read(f, 4);
         t.Where(f);
         t.Read(f, 4);
         t.Read(f, 4);
         t.Write(f, "x");
         t.Close(f);
         t.Content("old");
       }},
      {"reading and writing at one position",
       [](Transcript& t) {
         auto f = t.Open("old", OpenMode::kReadWrite);
         // Reading 'a' moves to 1, XY covers 'bc', the next read gives 'de' and moves to 5, and
         // 'ghij' covers 'f' and grows the file. It ends as 'aXYdeghij', with size and position 9.
         t.Read(f, 1);
         t.Write(f, "XY");
         t.Read(f, 2);
         t.Write(f, "ghij");
         t.Where(f);
         t.Close(f);
         t.Content("old");
       }},
      {"a replacement shows only once closed",
       [](Transcript& t) {
         auto f = t.Open("old", OpenMode::kReplace);
         t.Write(f, "new");
         t.Where(f);
         // The old content is still found here, although the replacement already holds 'new'.
         t.Content("old");
         t.Close(f);
         t.Content("old");
         auto g = t.Open("new", OpenMode::kReplace);
         t.Write(g, "made");
         // Before the close there is no file of this name, so the line holds an error instead of
         // content.
         t.Content("new");
         t.Close(g);
         t.Content("new");
       }},
      {"a replacement dropped unclosed",
       [](Transcript& t) {
         {
           // The inner block destroys the open file without closing it, before the content is
           // read.
           auto f = t.Open("old", OpenMode::kReplace);
           t.Write(f, "lost");
         }
         t.Content("old");
       }},
      {"a disk full part-way through a replacement",
       [](Transcript& t) {
         {
           // With a limit of 4, 'ab' fits, 'cdef' puts only 'cd' through and answers the error,
           // and 'g' is refused outright. Size and position are 4 in between, and the unclosed
           // replacement leaves 'abcdef' in place.
           auto f = t.Open("old", OpenMode::kReplace);
           t.Write(f, "ab");
           t.Write(f, "cdef");
           t.Where(f);
           t.Write(f, "g");
         }
         t.Content("old");
       },
       [](MemoryFiles& f) { f.FailWrite("old", 4); }},
      {"a disk full part-way through a file written in place",
       [](Transcript& t) {
         auto f = t.Open("old", OpenMode::kReadWrite);
         // Two bytes get through before the error, and writing in place keeps them: 'XYcdef'.
         t.Write(f, "XYZ");
         t.Close(f);
         t.Content("old");
       },
       [](MemoryFiles& f) { f.FailWrite("old", 2, 101, true); }},
      {"a disk full before a write, with nothing put through",
       [](Transcript& t) {
         auto f = t.Open("old", OpenMode::kReadWrite);
         // The same limit without the partial write leaves 'abcdef' unchanged.
         t.Write(f, "XYZ");
         t.Close(f);
         t.Content("old");
       },
       [](MemoryFiles& f) { f.FailWrite("old", 2, 101, false); }},
      {"a failing close discards the replacement",
       [](Transcript& t) {
         auto f = t.Open("old", OpenMode::kReplace);
         t.Write(f, "new");
         t.Close(f);
         // The failing close has not closed the file underneath, so it must be destroyed before
         // the content is read to show that the replacement is discarded.
         f.reset();
         t.Content("old");
       },
       [](MemoryFiles& f) { f.FailClose("old"); }},
      {"a read error after some bytes",
       [](Transcript& t) {
         auto f = t.Open("old", OpenMode::kRead);
         // The first read brings 'ab', the second would pass the limit of 3 and brings nothing,
         // and the third still gets 'c'.
         t.Read(f, 2);
         t.Read(f, 2);
         t.Read(f, 1);
       },
       [](MemoryFiles& f) { f.FailRead("old", 3); }},
      {"open faults by name and for every file",
       [](Transcript& t) {
         t.Open("old", OpenMode::kRead);
         t.Open("new", OpenMode::kReplace);
         t.Open("other", OpenMode::kReadWrite);
       },
       [](MemoryFiles& f) {
         // The order matters: "old" meets its own fault and answers 5, while the other names fall
         // through to 4. The other way round, all three would answer 4.
         f.FailOpen("old", 5);
         f.FailOpen("", 4);
       }},
      {"a read-only file",
       [](Transcript& t) {
         // Both ways of opening for writing are denied, and reading still works.
         t.Open("old", OpenMode::kReadWrite);
         t.Open("old", OpenMode::kReplace);
         auto f = t.Open("old", OpenMode::kRead);
         t.Read(f, 6);
       },
       [](MemoryFiles& f) { f.MarkReadOnly("old"); }},
  };
  return cases;
}

// Steps run on the disk's files, through the memory service when `through` is given.
Strings OnDisk(const Case& c, bool through) {
  TempDir dir;
  // The steps use bare names, so they must run inside the temporary directory. This object is
  // declared after the directory and so is destroyed before it.
  CurrentDirectory here(dir.path());
  dir.Write("old", "abcdef");
  platform::DiskFileService disk;
  MemoryFiles over(disk);
  Inject(c, over);
  // The cast gives both branches one type to choose between. With `through` false the faults sit
  // in a service that the steps never touch.
  Transcript t(through ? static_cast<platform::FileService&>(over) : disk);
  c.steps(t);
  return t.lines;
}

// The programs cannot tell files in memory from files on the disk, faults and all: the same
// steps give the same answers and leave the same content in memory as on the disk seen through
// the memory service, and that is what the disk service itself gives where nothing is injected.
TEST(MemoryFiles, AnswerAsTheDiskDoes) {
  for (const Case& c : Cases()) {
    // Names the case in a failure, since the loop runs them all within one test.
    SCOPED_TRACE(c.what);
    MemoryFiles memory;
    memory.Put("old", {'a', 'b', 'c', 'd', 'e', 'f'});
    Inject(c, memory);
    Transcript t(memory);
    c.steps(t);
    const Strings throughToDisk = OnDisk(c, true);
    EXPECT_EQ(t.lines, throughToDisk);
    // The bare disk has no faults or marks, so only cases without them can be expected to match
    // it.
    if (!c.faults) {
      EXPECT_EQ(throughToDisk, OnDisk(c, false));
    }
  }
}

}  // namespace
