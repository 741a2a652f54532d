/*
 * Keeps files as shared byte vectors in a map and hands out open files that work on them. Open
 * first looks for an injected fault and a read-only mark, then opens the file here or in the
 * service underneath, and wraps it when read, write or close faults apply. A replacement writes to
 * a vector of its own, which enters the map only through Close and Commit; a file opened in place
 * shares the map's vector, so its writes show at once.
 */
#include "support/memory_files.h"

#include <algorithm>
#include <utility>

#include "platform/dos_errors.h"

namespace testing_support {

using platform::OpenFile;

// An open file with one position for reading and writing. A null bytes_ means closed, and from
// then on every operation answers kFileNotOpen. There is no commit on destruction, so a
// replacement dropped unclosed is lost.
class MemoryFile final : public OpenFile {
 public:
  using Bytes = MemoryFiles::Bytes;

  MemoryFile(MemoryFiles& owner, std::string name, platform::OpenMode mode,
             std::shared_ptr<Bytes> bytes)
      : owner_(owner), name_(std::move(name)), mode_(mode), bytes_(std::move(bytes)) {}

  int Read(std::span<std::uint8_t> into, std::size_t& got) override {
    got = 0;
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    if (position_ < bytes_->size()) {
      // Of 6 bytes with the position at 4, a request for 4 gets 2. At the end got stays 0 and the
      // answer is still kNoError, which is how a reader knows the end.
      got = std::min(into.size(), static_cast<std::size_t>(bytes_->size() - position_));
      std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(position_), got, into.begin());
      position_ += got;
    }
    return platform::kNoError;
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    if (mode_ == platform::OpenMode::kRead) {
      return platform::kAccessDenied;
    }
    const std::size_t end = static_cast<std::size_t>(position_) + bytes.size();
    // Writing overwrites and grows the file only past its end: 4 bytes written at position 5 of a
    // 6-byte file make it 9 bytes long.
    if (bytes_->size() < end) {
      bytes_->resize(end);
    }
    std::copy(bytes.begin(), bytes.end(), bytes_->begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
    return platform::kNoError;
  }

  int Size(std::uint64_t& size) override {
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    size = bytes_->size();
    return platform::kNoError;
  }

  int Position(std::uint64_t& position) override {
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    position = position_;
    return platform::kNoError;
  }

  int Close() override {
    if (!bytes_) {
      return platform::kFileNotOpen;
    }
    // Moving the pointer out marks the file closed before Commit calls the test's callback, and
    // makes a second Close answer kFileNotOpen.
    std::shared_ptr<Bytes> bytes = std::move(bytes_);
    if (mode_ == platform::OpenMode::kReplace) {
      owner_.Commit(name_, std::move(bytes));
    }
    return platform::kNoError;
  }

 private:
  MemoryFiles& owner_;
  std::string name_;
  platform::OpenMode mode_;
  std::shared_ptr<Bytes> bytes_;  // null once closed
  std::uint64_t position_ = 0;
};

// An open file, in memory or underneath, with the faults that applied when it was opened.
class FaultyFile final : public OpenFile {
 public:
  using Fault = MemoryFiles::Fault;

  FaultyFile(std::unique_ptr<OpenFile> inner, std::optional<Fault> read, std::optional<Fault> write,
             std::optional<Fault> close)
      : inner_(std::move(inner)),
        read_(std::move(read)),
        write_(std::move(write)),
        close_(std::move(close)) {}

  int Read(std::span<std::uint8_t> into, std::size_t& got) override {
    got = 0;
    // The size asked for counts, not what the file has left, and a read that would cross the limit
    // is refused whole. With a limit of 3, after 2 bytes a read of 2 fails, but a read of 1 still
    // goes through.
    if (read_ && bytesRead_ + into.size() > read_->afterBytes) {
      return read_->error;
    }
    const int error = inner_->Read(into, got);
    bytesRead_ += got;
    return error;
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    // With a limit of 4 and 2 bytes written, a partial write of 4 puts 2 through and answers the
    // error. The count then stands at the limit, so the next write of even 1 byte fails with
    // nothing put through.
    if (write_ && bytesWritten_ + bytes.size() > write_->afterBytes) {
      if (write_->partial && bytesWritten_ < write_->afterBytes) {
        const auto fits = static_cast<std::size_t>(write_->afterBytes - bytesWritten_);
        const int error = inner_->Write(bytes.first(fits));
        bytesWritten_ += fits;
        // The fault stands for what comes after the bytes that fit, not for them.
        if (error != platform::kNoError) {
          return error;
        }
      }
      return write_->error;
    }
    bytesWritten_ += bytes.size();
    return inner_->Write(bytes);
  }

  int Size(std::uint64_t& size) override { return inner_->Size(size); }
  int Position(std::uint64_t& position) override { return inner_->Position(position); }

  // An injected error leaves the inner file open; it goes away with this object, so a replacement
  // held in memory is never committed.
  int Close() override { return close_ ? close_->error : inner_->Close(); }

 private:
  std::unique_ptr<OpenFile> inner_;
  std::optional<Fault> read_;
  std::optional<Fault> write_;
  std::optional<Fault> close_;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t bytesWritten_ = 0;
};

void MemoryFiles::Put(const std::string& name, Bytes bytes) {
  // A new vector is made rather than the old one changed, so files already open keep the bytes
  // they had.
  files_[name] = std::make_shared<Bytes>(std::move(bytes));
}

const MemoryFiles::Bytes* MemoryFiles::Find(const std::string& name) const {
  // Only files held in memory are found, not those of the service underneath. The pointer lasts
  // until the name is put or committed again.
  const auto it = files_.find(name);
  return it == files_.end() ? nullptr : it->second.get();
}

void MemoryFiles::FailOpen(std::string name, int error) {
  faults_.push_back({Operation::kOpen, std::move(name), error});
}

void MemoryFiles::FailWrite(std::string name, std::uint64_t afterBytes, int error, bool partial) {
  faults_.push_back({Operation::kWrite, std::move(name), error, afterBytes, partial});
}

void MemoryFiles::FailRead(std::string name, std::uint64_t afterBytes, int error) {
  faults_.push_back({Operation::kRead, std::move(name), error, afterBytes});
}

void MemoryFiles::FailClose(std::string name, int error) {
  faults_.push_back({Operation::kClose, std::move(name), error});
}

std::optional<MemoryFiles::Fault> MemoryFiles::FindFault(Operation operation,
                                                         const std::string& name) const {
  // Faults are tried in the order they were injected, so one for a single name must come before
  // one for every file to have an effect.
  for (const Fault& fault : faults_) {
    if (fault.operation == operation && (fault.name.empty() || fault.name == name)) {
      return fault;
    }
  }
  return std::nullopt;
}

int MemoryFiles::Open(const std::string& name, platform::OpenMode mode,
                      std::unique_ptr<OpenFile>& file) {
  if (const std::optional<Fault> fault = FindFault(Operation::kOpen, name)) {
    return fault->error;
  }
  // The mark is checked before the file is looked for, so a marked name that does not exist is
  // also denied, not reported missing.
  if (mode != platform::OpenMode::kRead && readOnly_.contains(name)) {
    return platform::kAccessDenied;
  }
  // Opening into a local leaves the caller's file untouched when there is an error.
  std::unique_ptr<OpenFile> opened;
  // With a service underneath, a replacement for a name not held here is made there too, and
  // neither commits nor onCommit notices it.
  const int error = under_ != nullptr && !files_.contains(name) ? under_->Open(name, mode, opened)
                                                                : OpenHere(name, mode, opened);
  if (error != platform::kNoError) {
    return error;
  }
  // The faults that apply are fixed when the file opens.
  std::optional<Fault> read = FindFault(Operation::kRead, name);
  std::optional<Fault> write = FindFault(Operation::kWrite, name);
  std::optional<Fault> close = FindFault(Operation::kClose, name);
  if (read || write || close) {
    opened = std::make_unique<FaultyFile>(std::move(opened), std::move(read), std::move(write),
                                          std::move(close));
  }
  file = std::move(opened);
  return platform::kNoError;
}

int MemoryFiles::OpenHere(const std::string& name, platform::OpenMode mode,
                          std::unique_ptr<OpenFile>& file) {
  if (mode == platform::OpenMode::kReplace) {
    // The replacement starts empty and need not have an old file. Until it is committed, others
    // who open the name get the old bytes.
    file = std::make_unique<MemoryFile>(*this, name, mode, std::make_shared<Bytes>());
    return platform::kNoError;
  }
  const auto it = files_.find(name);
  if (it == files_.end()) {
    return platform::kFileNotFound;
  }
  file = std::make_unique<MemoryFile>(*this, name, mode, it->second);
  return platform::kNoError;
}

void MemoryFiles::Commit(const std::string& name, std::shared_ptr<Bytes> bytes) {
  files_[name] = std::move(bytes);
  ++commits;
  // The callback runs after the map and the count are updated, so it can already find the new
  // content.
  if (onCommit) {
    onCommit(name);
  }
}

}  // namespace testing_support
