/*
 * Sets up one run of a program to be recorded, replayed or left alone, and settles how it ended.
 * ReplayFrom or one of the RecordTo calls has to come before Wrap, which looks at writer_ first
 * and the replay path second to choose the backend. End then closes what was chosen, and Status,
 * called last, folds in a write failure that Unwritable noted at some point since the header went
 * out.
 */
#include "platform/replay/recorded_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

RecordedRun::RecordedRun(std::string_view who, std::string_view program, std::ostream& err)
    : who_(who), program_(program), err_(err) {}

bool RecordedRun::ReplayFrom(const std::string& path) {
  if (std::string why = LoadRecord(path, program_, record_); !why.empty()) {
    err_ << who_ << ": " << why << "\n";
    return false;
  }
  replayPath_ = path;
  return true;
}

bool RecordedRun::ReplaysARealClock() const {
  return !record_.entries.empty() && record_.entries.front().kind == RecordEntry::Kind::kRealClock;
}

void RecordedRun::RecordTo(std::ostream& out, std::string_view path, std::string_view argument,
                           bool realClock) {
  // Set before the writer exists: its constructor writes the header at once, and a failure there
  // already calls Unwritable, which names this path.
  recordPath_ = path;
  writer_.emplace(out, program_, argument, [this](const std::string& why) { Unwritable(why); });
  // Has to be the first entry, as ReplaysARealClock looks at the front one only.
  if (realClock) {
    RecordEntry entry;
    entry.kind = RecordEntry::Kind::kRealClock;
    writer_->Add(entry);
  }
}

int RecordedRun::RecordToFile(const std::string& path, std::string_view argument, bool realClock) {
  if (path.empty()) {
    err_ << who_ << ": --record takes a file name\n";
    return kUsageError;
  }
  // Only a regular file (or a new one): a FIFO's open would wait for a reader.
  struct stat there {};
  if (stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
    err_ << who_ << ": cannot write the record " << path << ": not a regular file\n";
    return kUsageError;
  }
  errno = 0;
  file_.emplace(path, std::ios::binary | std::ios::trunc);
  if (!*file_) {
    err_ << who_ << ": cannot write the record " << path << ": "
         << (errno != 0 ? std::strerror(errno) : "it does not open for writing") << "\n";
    file_.reset();
    return kOutputError;
  }
  RecordTo(*file_, path, argument, realClock);
  return 0;
}

const Backend& RecordedRun::Wrap(const Backend& inner, ReplayPace* pace,
                                 std::function<std::uint64_t()> elapsedMs) {
  if (writer_) {
    recording_.emplace(inner, *writer_, std::move(elapsedMs));
    return recording_->backend();
  }
  if (!replayPath_.empty()) {
    replay_.emplace(inner, record_, *pace, err_, who_ + ": " + replayPath_ + ": ", program_);
    return replay_->backend();
  }
  plain_.emplace(inner);
  return *plain_;
}

bool RecordedRun::End(int status) {
  if (writer_) {
    RecordEntry end;
    end.kind = RecordEntry::Kind::kEnd;
    end.status = status;
    writer_->Add(end);
    writer_->Finish();
    if (file_) {
      // Closing flushes the stream and can be the first step to fail, so the state is looked at
      // after it. If a write failed earlier, Unwritable has spoken already and stays silent here.
      errno = 0;
      file_->close();
      if (!*file_) {
        Unwritable(errno != 0 ? std::strerror(errno) : "the write failed");
      }
    }
  }
  return !replay_ || (!replay_->Stopped() && replay_->Finish(status));
}

int RecordedRun::Status(int status) const {
  return status == 0 && unwritable_ ? kOutputError : status;
}

void RecordedRun::Unwritable(const std::string& why) {
  if (unwritable_) {
    return;
  }
  unwritable_ = true;
  err_ << who_ << ": cannot write the record " << recordPath_ << ": " << why << "\n" << std::flush;
}

}  // namespace platform
