#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// How a file is opened.
enum class OpenMode {
  kRead,       // an existing file, for reading only (the text-file existence test)
  kReadWrite,  // an existing file, for reading and writing (every file of records)
  kReplace,    // a new, empty file that takes the name's place when it is closed
};

// An open file. Every operation answers a DOS error number, 0 when it succeeded.
class OpenFile {
 public:
  // Destroying a kReplace file that was not closed discards it; the old file stays.
  virtual ~OpenFile() = default;
  // Reads up to into.size() bytes at the file position; `got` says how many (0 at the end).
  virtual int Read(std::span<std::uint8_t> into, std::size_t& got) = 0;
  virtual int Write(std::span<const std::uint8_t> bytes) = 0;
  virtual int Size(std::uint64_t& size) = 0;
  virtual int Position(std::uint64_t& position) = 0;
  // For kReplace: flushes the new content and puts it in the old file's place.
  virtual int Close() = 0;
};

// The file service behind the files of records; tests put a fault-injecting one in its place.
class FileService {
 public:
  virtual ~FileService() = default;
  virtual int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>& file) = 0;
};

// Files on the computer's disk, with DOS error numbers.
//
// kReplace writes beside the target into a temporary file, flushes it and renames it over the
// target on Close, so a save that fails leaves the previous file whole. It keeps the old file's
// permission bits, follows a symbolic link to the file it names, and gives the error numbers a
// direct write would (a read-only target 5, a missing directory 3). Targets that are not regular
// files (devices) are written directly, and so is a writable file in a directory that takes no
// new names.
class DiskFileService : public FileService {
 public:
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>& file) override;
};

// The DOS error number for an errno of a failed open; `name` tells "file" from "path" not found.
int DosOpenError(int err, const std::string& name);

}  // namespace platform
