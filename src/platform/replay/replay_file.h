#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_service.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"

namespace platform {

// What a program took from the machine, in the order it took it, as a text file of one entry a
// line after the line "tolvo-record 1 PROGRAM [ARGUMENT]". The README describes every entry.

inline constexpr int kRecordVersion = 1;

// A key stroke or a pointer event that a poll or a wait brought.
struct RecordItem {
  bool isPointer = false;
  KeyStroke key;
  PointerEvent pointer;

  friend bool operator==(const RecordItem&, const RecordItem&) = default;
};

struct RecordEntry {
  enum class Kind : std::uint8_t {
    kClock,  // `stretches` hundredths from `time` on, each read `readings` times with `polls`
             // polls that brought nothing among the readings
    kIdle,   // `polls` polls that brought nothing
    kPoll,   // a poll that brought `items`
    kWait,   // a wait for a key that took `ms` and brought `items`
    kInput,  // a wait for a key or a pointer event, likewise
    kFile,   // an open of `name` in `mode` that answered `error`; a file opened to be read has
             // `length` bytes whose checksum is `checksum`
    kEnd,    // the program ended with `status`
    // The readings come from a real clock, as in a window, not from the headless runner's
    // virtual one: a replay on the runner takes its time from them rather than checking them.
    kRealClock,
  };
  Kind kind = Kind::kClock;
  TimeOfDay time;
  std::uint64_t readings = 0;
  std::uint64_t polls = 0;
  std::uint64_t stretches = 1;
  std::uint64_t ms = 0;
  std::vector<RecordItem> items;
  std::string name;
  OpenMode mode = OpenMode::kRead;
  int error = 0;
  std::uint64_t length = 0;
  std::uint64_t checksum = 0;
  int status = 0;

  friend bool operator==(const RecordEntry&, const RecordEntry&) = default;
};

// Whether an open in `mode` that succeeded records its file's content.
constexpr bool RecordsContent(OpenMode mode) {
  return mode != OpenMode::kReplace;
}

// The checksum of a file's bytes (64-bit FNV-1a), fed in pieces.
class ContentChecksum {
 public:
  void Add(std::string_view bytes);
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325;
};

// The first line, without its line end.
std::string RecordHeader(std::string_view program, std::string_view argument);
// Reads the first line; false when it is not a record's of this version.
bool ParseRecordHeader(std::string_view line, std::string& program, std::string& argument);

// One entry's line, without its line end.
std::string FormatEntry(const RecordEntry& entry);
// Parses one line; on a fault answers false and what is wrong.
bool ParseEntry(std::string_view line, RecordEntry& entry, std::string& error);

// A line or a word of a record as a report quotes it: in single quotes, and past 80 characters
// cut to its first 80, followed by "..." and its length, as one line can be megabytes long.
std::string Quoted(std::string_view text);

// A whole record as read back: its entries, up to a line that does not parse. A last line
// without its line end was cut off and is left out.
struct Record {
  std::string program;
  std::string argument;
  std::vector<RecordEntry> entries;
  std::string fault;  // why the line after the entries is not one; empty at the file's end
};

// False when the text does not start with a record's first line.
bool ParseRecord(std::string_view text, Record& record);

// Writes a record as the program goes. Readings of one hundredth and the empty polls among them
// are counted, and so are stretches of following hundredths with the same counts; what is
// counted is written, and the stream flushed, when something else comes, after a second's worth
// of stretches, and at Finish. At the first write or flush that fails, `failed` is told why
// (once), and nothing more is written.
class RecordWriter {
 public:
  RecordWriter(std::ostream& out, std::string_view program, std::string_view argument,
               std::function<void(const std::string& why)> failed = nullptr);

  void ClockRead(TimeOfDay time);
  void EmptyPoll();
  void Add(const RecordEntry& entry);  // anything but kClock and kIdle
  // Writes what is counted and flushes.
  void Finish();

 private:
  void EndStretch();
  void WritePending();
  void Write(const RecordEntry& entry);
  void WriteLine(const std::string& line);
  void Flush();
  // After a write or a flush: says the first failure.
  void Check();

  std::ostream& out_;
  std::function<void(const std::string& why)> failed_;
  bool broken_ = false;
  bool stretchOpen_ = false;
  RecordEntry stretch_;  // kIdle until a reading comes, then kClock
  bool pendingOpen_ = false;
  RecordEntry pending_;  // whole stretches, kClock
};

}  // namespace platform
