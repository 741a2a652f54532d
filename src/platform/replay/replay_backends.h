#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/replay/replay_file.h"

namespace platform {

// The exit status of a replay that met a request its record does not hold (EX_DATAERR).
inline constexpr int kReplayMismatch = 65;

// A backend that passes everything to `inner` and writes what the program took from it to
// `writer`: clock readings, what polls and waits brought, and the files it opened. `elapsedMs`
// is the machine's time in milliseconds, which times the waits.
class RecordingBackend {
 public:
  RecordingBackend(const Backend& inner, RecordWriter& writer,
                   std::function<std::uint64_t()> elapsedMs);
  ~RecordingBackend();
  RecordingBackend(const RecordingBackend&) = delete;
  RecordingBackend& operator=(const RecordingBackend&) = delete;

  const Backend& backend() const { return backend_; }

 private:
  class Clock;
  class Keys;
  class Files;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Keys> keys_;
  std::unique_ptr<Files> files_;
  Backend backend_;
};

// How a replay spends the time the recorded run spent; a machine with a clock of its own
// moves it on as the recorded machine did.
class ReplayPace {
 public:
  virtual ~ReplayPace() = default;
  // At a clock reading: the hundredths this machine's clock has moved since it started, when
  // its readings must move with them as the record's do; nullopt when nothing is to be checked.
  virtual std::optional<std::uint64_t> ClockRead() { return std::nullopt; }
  // After a poll; `bufferEmpty` when the type-ahead buffer holds no key.
  virtual void Polled(bool bufferEmpty) { static_cast<void>(bufferEmpty); }
  virtual void Waited(std::uint64_t ms) { static_cast<void>(ms); }
  // The reading the replay gave the program.
  virtual void Reading(const TimeOfDay& t) { static_cast<void>(t); }
};

// A backend that answers the clock and the keys from a record and passes the rest to `inner`,
// whose files are opened for real and checked against the record. At the first request the
// record does not hold next, it writes "PREFIXentry N: ..." to `err` and halts the program with
// kReplayMismatch.
class ReplayBackend {
 public:
  ReplayBackend(const Backend& inner, const Record& record, ReplayPace& pace, std::ostream& err,
                std::string prefix, std::string program);
  ~ReplayBackend();
  ReplayBackend(const ReplayBackend&) = delete;
  ReplayBackend& operator=(const ReplayBackend&) = delete;

  const Backend& backend() const { return backend_; }

  // After the program ended with `status`: true when the record ends there with that status;
  // otherwise says where it does not, as a mismatch does.
  bool Finish(int status);
  // True once the replay stopped at an entry that did not fit.
  bool Stopped() const;

 private:
  class Player;
  class Clock;
  class Keys;
  class Files;
  std::unique_ptr<Player> player_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Keys> keys_;
  std::unique_ptr<Files> files_;
  Backend backend_;
};

// Reads the record at `path`, made by `program`; answers what is wrong ("cannot read the
// record PATH: ...", "PATH is not a record: ...", "PATH is a record of OTHER, not of PROGRAM"),
// empty when it can be replayed.
std::string LoadRecord(const std::string& path, std::string_view program, Record& record);

// The length and checksum of the file `name` as `files` gives it; false when it does not open
// for reading.
bool FileContent(FileService& files, const std::string& name, std::uint64_t& length,
                 std::uint64_t& checksum);

}  // namespace platform
