#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_service.h"

namespace platform {

class Platform;

// What Reset opens a file for. Files of records are opened for reading and writing even when
// they are only read; the game's own data files are opened for reading only, so a data set the
// player may not write (an installed one, a read-only medium) can be played.
enum class Access { kReadWrite, kReadOnly };

// A file of fixed-size records with the semantics of a typed DOS file. Every operation is checked
// at once: a failure is a run-time error stop naming `place`. The Try forms answer the error
// number instead, for the one caller that treats a failed open otherwise. Any operation but an
// open on a file that is not open stops with error 103.
class RecordFile {
 public:
  RecordFile(Platform& platform, std::string name, std::size_t recordSize,
             Access access = Access::kReadWrite);
  // Drops a file still open without closing it: a file being replaced is discarded.
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] std::size_t RecordSize() const { return recordSize_; }
  [[nodiscard]] bool IsOpen() const { return file_ != nullptr; }

  // Opens the existing file for reading and writing (or reading only, as the access says), at
  // its first record. An open file is
  // closed first, as by Close (a file being replaced takes the old one's place).
  void Reset(std::string_view place);
  [[nodiscard]] int TryReset();
  // Creates the file anew; the old one is replaced when this one is closed. An open file is
  // closed first, as for Reset.
  void Rewrite(std::string_view place);
  // True when less than a whole record is left.
  [[nodiscard]] bool Eof(std::string_view place);
  // Exactly one record; less than a record left is error 100. A record of a size other than
  // RecordSize() is a program fault (std::invalid_argument).
  void Read(std::span<std::uint8_t> record, std::string_view place);
  // One record, of RecordSize() bytes as for Read.
  void Write(std::span<const std::uint8_t> record, std::string_view place);
  void Close(std::string_view place);

 private:
  // Closes an open file (committing it), then opens the name anew.
  [[nodiscard]] int Open(OpenMode mode);
  void Check(int error, std::string_view place);
  void CheckOpen(std::string_view place);

  Platform& platform_;
  std::string name_;
  std::size_t recordSize_;
  Access access_;
  std::unique_ptr<OpenFile> file_;
};

}  // namespace platform
