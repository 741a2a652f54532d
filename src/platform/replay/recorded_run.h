#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/replay/replay_backends.h"
#include "platform/replay/replay_file.h"

namespace platform {

// The exit status of a faulty command line, such as a record that is no record (EX_USAGE).
inline constexpr int kUsageError = 64;
// The exit status of a run whose record or other output could not be written (EX_IOERR).
inline constexpr int kOutputError = 74;

// A program's run recorded or replayed as its command line asks, set up alike on every
// machine. The record to replay is loaded, or the one to write opened, before the machine is
// made, so that a faulty one is said before a window opens; the machine's backend is then
// wrapped, and at the program's end the record's end is written or the replay's end checked.
// Neither asked, the run goes on the machine's backend itself.
class RecordedRun {
 public:
  // Messages on `err` start with "WHO: "; `program` is the name in the records.
  RecordedRun(std::string_view who, std::string_view program, std::ostream& err);
  RecordedRun(const RecordedRun&) = delete;
  RecordedRun& operator=(const RecordedRun&) = delete;

  // Replays the record at `path`, loading it now. False when it cannot be replayed (it cannot
  // be read, is no record, or is another program's), said on `err` as "WHO: WHY".
  bool ReplayFrom(const std::string& path);
  // The record ReplayFrom loaded; its argument is the program's.
  const Record& Replayed() const { return record_; }
  // Whether the replayed record's readings came from the computer's clock (a window's).
  bool ReplaysARealClock() const;

  // Records the run to `out`, the record `path`, with the program's `argument`. `realClock`
  // when the machine's readings are the computer's clock, which a replay on the runner then
  // follows. A write to `out` that fails is said on `err` at once, as "WHO: cannot write the
  // record PATH: WHY", and only once; the program goes on, and Status tells of it at the end.
  void RecordTo(std::ostream& out, std::string_view path, std::string_view argument,
                bool realClock);
  // Opens the file `path`, emptied, and records the run to it as RecordTo does; End closes it.
  // Answers 0, or the exit status of a run that cannot record there, said on `err`: 64 (a
  // faulty command line) for an empty name or a file that is there and is no regular file (a
  // FIFO's open would wait for a reader), kOutputError when it does not open for writing.
  int RecordToFile(const std::string& path, std::string_view argument, bool realClock);

  // The backend for the program: `inner` wrapped to record, the waits timed by `elapsedMs` (the
  // machine's milliseconds), or to replay, the recorded run's time spent by `pace`; or `inner`
  // as it is. Once, before the program runs; what recording or replaying needs is not null.
  const Backend& Wrap(const Backend& inner, ReplayPace* pace,
                      std::function<std::uint64_t()> elapsedMs);

  // After the program ended with `status`: writes the record's end, or checks that the replay's
  // record ends there with that status. False when the replay stopped at an entry that did not
  // fit or does not end so (said on `err`): the run then ends with kReplayMismatch.
  bool End(int status);
  // After End, the run's exit status for a program that ended with `status`: kOutputError in
  // place of 0 when the record could not be written whole. A failure of the program's own
  // stays its status.
  int Status(int status) const;

 private:
  // Says, once, that the record cannot be written.
  void Unwritable(const std::string& why);

  std::string who_;
  std::string program_;
  std::ostream& err_;
  std::string replayPath_;
  Record record_;
  std::string recordPath_;
  std::optional<std::ofstream> file_;  // the record's, when RecordToFile opened it
  bool unwritable_ = false;
  std::optional<RecordWriter> writer_;
  std::optional<RecordingBackend> recording_;
  std::optional<ReplayBackend> replay_;
  std::optional<Backend> plain_;  // neither: the machine's parts, kept past a temporary `inner`
};

}  // namespace platform
