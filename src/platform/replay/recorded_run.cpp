#include "platform/replay/recorded_run.h"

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
  recordPath_ = path;
  writer_.emplace(out, program_, argument, [this](const std::string& why) { Unwritable(why); });
  if (realClock) {
    RecordEntry entry;
    entry.kind = RecordEntry::Kind::kRealClock;
    writer_->Add(entry);
  }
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
