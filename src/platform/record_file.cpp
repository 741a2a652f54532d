#include "platform/record_file.h"

#include "platform/dos_errors.h"
#include "platform/platform.h"

namespace platform {

// Placeholder until the files of records land.
RecordFile::RecordFile(Platform& platform, std::string name, std::size_t recordSize)
    : platform_(platform), name_(std::move(name)), recordSize_(recordSize) {}
RecordFile::~RecordFile() = default;
void RecordFile::Reset(std::string_view place) {
  Check(TryReset(), place);
}
int RecordFile::TryReset() {
  return kFileNotFound;
}
void RecordFile::Rewrite(std::string_view place) {
  Check(kFileNotFound, place);
}
bool RecordFile::Eof(std::string_view) {
  return true;
}
void RecordFile::Read(std::span<std::uint8_t>, std::string_view place) {
  Check(kReadPastEnd, place);
}
void RecordFile::Write(std::span<const std::uint8_t>, std::string_view place) {
  Check(kDiskWriteError, place);
}
void RecordFile::Close(std::string_view) {
  file_.reset();
}
void RecordFile::Check(int error, std::string_view place) {
  if (error != kNoError) {
    platform_.RuntimeError(error, place);
  }
}

}  // namespace platform
