/*
 * Wraps a file service so that chosen operations fail on demand. The Fail methods queue faults,
 * Open looks them up by name, and a file that opens is wrapped in a FaultyFile holding its own
 * copies of the read, write and close faults. Faults added later therefore do not reach files
 * already open. ReadOnlyFiles is a separate wrapper that refuses by name and mode.
 */
#include "support/faulty_files.h"

#include <optional>
#include <utility>

#include "platform/dos_errors.h"

namespace testing_support {

namespace {

using platform::OpenFile;
using Fault = FaultyFileService::Fault;

class FaultyFile final : public OpenFile {
 public:
  FaultyFile(std::unique_ptr<OpenFile> inner, std::optional<Fault> read, std::optional<Fault> write,
             std::optional<Fault> close)
      : inner_(std::move(inner)),
        read_(std::move(read)),
        write_(std::move(write)),
        close_(std::move(close)) {}

  int Read(std::span<std::uint8_t> into, std::size_t& got) override {
    got = 0;
    // The size asked for counts, not what the file still holds. With a limit of 100 and 80 bytes
    // read, asking for 30 fails outright and `got` stays 0, while asking for 20 still passes.
    if (read_ && bytesRead_ + into.size() > read_->afterBytes) {
      return read_->error;
    }
    const int error = inner_->Read(into, got);
    bytesRead_ += got;
    return error;
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    if (write_ && bytesWritten_ + bytes.size() > write_->afterBytes) {
      if (write_->partial && bytesWritten_ < write_->afterBytes) {
        // With a limit of 100 and 80 bytes written, a write of 30 passes on its first 20 and then
        // answers the error. The count is then at the limit, so any further non-empty write fails
        // with nothing passed on.
        const auto fits = static_cast<std::size_t>(write_->afterBytes - bytesWritten_);
        inner_->Write(bytes.first(fits));
        bytesWritten_ += fits;
      }
      return write_->error;
    }
    bytesWritten_ += bytes.size();
    return inner_->Write(bytes);
  }

  int Size(std::uint64_t& size) override { return inner_->Size(size); }
  int Position(std::uint64_t& position) override { return inner_->Position(position); }

  // With a fault set, the inner file's Close is not called; the inner file is merely destroyed
  // along with this one.
  int Close() override { return close_ ? close_->error : inner_->Close(); }

 private:
  std::unique_ptr<OpenFile> inner_;
  std::optional<Fault> read_;
  std::optional<Fault> write_;
  std::optional<Fault> close_;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t bytesWritten_ = 0;
};

}  // namespace

void FaultyFileService::FailOpen(std::string name, int error) {
  faults_.push_back({Operation::kOpen, std::move(name), error});
}

void FaultyFileService::FailWrite(std::string name, std::uint64_t afterBytes, int error,
                                  bool partial) {
  faults_.push_back({Operation::kWrite, std::move(name), error, afterBytes, partial});
}

void FaultyFileService::FailRead(std::string name, std::uint64_t afterBytes, int error) {
  faults_.push_back({Operation::kRead, std::move(name), error, afterBytes});
}

void FaultyFileService::FailClose(std::string name, int error) {
  faults_.push_back({Operation::kClose, std::move(name), error});
}

std::optional<Fault> FaultyFileService::Find(Operation operation, const std::string& name) const {
  // Faults are searched in the order they were added, so an earlier one with an empty name hides a
  // later one for a particular file.
  for (const Fault& fault : faults_) {
    if (fault.operation == operation && (fault.name.empty() || fault.name == name)) {
      return fault;
    }
  }
  return std::nullopt;
}

int FaultyFileService::Open(const std::string& name, platform::OpenMode mode,
                            std::unique_ptr<OpenFile>& file) {
  if (const std::optional<Fault> fault = Find(Operation::kOpen, name)) {
    return fault->error;
  }
  std::unique_ptr<OpenFile> inner;
  const int error = inner_.Open(name, mode, inner);
  if (error == 0) {
    // The faults that apply are fixed when the file opens.
    file =
        std::make_unique<FaultyFile>(std::move(inner), Find(Operation::kRead, name),
                                     Find(Operation::kWrite, name), Find(Operation::kClose, name));
  }
  return error;
}

int ReadOnlyFiles::Open(const std::string& name, platform::OpenMode mode,
                        std::unique_ptr<OpenFile>& file) {
  // Refused before the inner service sees the call, so an open that would create or empty the file
  // leaves it untouched.
  if (mode != platform::OpenMode::kRead && names_.contains(name)) {
    return platform::kAccessDenied;
  }
  return inner_.Open(name, mode, file);
}

}  // namespace testing_support
