/*
 * Reads and writes records of one fixed size through the platform's file service, and turns its
 * errors into the program's run-time error stop. Reset, TryReset and Rewrite go through Open,
 * which leaves `file_` set only on success, and the other operations first require it to be set.
 * TryReset alone hands the error back to its caller.
 */
#include "platform/record_file.h"

#include <stdexcept>
#include <utility>

#include "platform/dos_errors.h"
#include "platform/platform.h"

namespace platform {

RecordFile::RecordFile(Platform& platform, std::string name, std::size_t recordSize, Access access)
    : platform_(platform), name_(std::move(name)), recordSize_(recordSize), access_(access) {}

RecordFile::~RecordFile() = default;

void RecordFile::Reset(std::string_view place) {
  Check(TryReset(), place);
}

int RecordFile::TryReset() {
  return Open(access_ == Access::kReadOnly ? OpenMode::kRead : OpenMode::kReadWrite);
}

void RecordFile::Rewrite(std::string_view place) {
  Check(Open(OpenMode::kReplace), place);
}

bool RecordFile::Eof(std::string_view place) {
  CheckOpen(place);
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  Check(file_->Size(size), place);
  Check(file_->Position(position), place);
  // Comparing first keeps the unsigned subtraction from wrapping. With 100 bytes, position 90 and
  // records of 16, the 10 bytes left count as the end.
  return position >= size || size - position < recordSize_;
}

void RecordFile::Read(std::span<std::uint8_t> record, std::string_view place) {
  CheckOpen(place);
  if (record.size() != recordSize_) {
    throw std::invalid_argument("record of the wrong size for " + name_);
  }
  std::size_t filled = 0;
  while (filled < record.size()) {
    std::size_t got = 0;
    Check(file_->Read(record.subspan(filled), got), place);
    // A short read just continues the loop, but one that brings nothing would repeat forever, so
    // it stops the program.
    if (got == 0) {
      Check(kReadPastEnd, place);
    }
    filled += got;
  }
}

void RecordFile::Write(std::span<const std::uint8_t> record, std::string_view place) {
  CheckOpen(place);
  if (record.size() != recordSize_) {
    throw std::invalid_argument("record of the wrong size for " + name_);
  }
  Check(file_->Write(record), place);
}

void RecordFile::Close(std::string_view place) {
  CheckOpen(place);
  const int error = file_->Close();
  // Dropped before Check, because the error stop leaves by an exception and `file_` would
  // otherwise stay set.
  file_.reset();
  Check(error, place);
}

int RecordFile::Open(OpenMode mode) {
  if (file_) {
    const int error = file_->Close();
    file_.reset();
    if (error != kNoError) {
      return error;
    }
  }
  std::unique_ptr<OpenFile> opened;
  const int error = platform_.files.Open(name_, mode, opened);
  if (error == kNoError) {
    file_ = std::move(opened);
  }
  return error;
}

void RecordFile::Check(int error, std::string_view place) {
  if (error != kNoError) {
    platform_.RuntimeError(error, place);
  }
}

void RecordFile::CheckOpen(std::string_view place) {
  if (!file_) {
    platform_.RuntimeError(kFileNotOpen, place);
  }
}

}  // namespace platform
