#pragma once

#include <sys/types.h>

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
  [[nodiscard]] virtual int Read(std::span<std::uint8_t> into, std::size_t& got) = 0;
  [[nodiscard]] virtual int Write(std::span<const std::uint8_t> bytes) = 0;
  [[nodiscard]] virtual int Size(std::uint64_t& size) = 0;
  [[nodiscard]] virtual int Position(std::uint64_t& position) = 0;
  // For kReplace: flushes the new content and puts it in the old file's place.
  [[nodiscard]] virtual int Close() = 0;
};

// The file service behind the files of records; tests put a fault-injecting one in its place.
class FileService {
 public:
  virtual ~FileService() = default;
  [[nodiscard]] virtual int Open(const std::string& name, OpenMode mode,
                                 std::unique_ptr<OpenFile>& file) = 0;
};

// Files on the computer's disk, with DOS error numbers.
//
// Only regular files and character devices open; anything else (a directory, a FIFO, a socket)
// is refused with 5 at once, without waiting for a FIFO's other end.
//
// kReplace keeps the new content in memory and puts it on the disk at Close: into an unnamed
// file beside the target that is named and renamed over the target only then, so a save that
// fails or is killed leaves the previous file whole and no temporary file behind (a file system
// without unnamed files gets a named temporary file; ones that killed saves left are removed
// before the next save). It keeps the old file's permission bits, follows a symbolic link to the
// file it names, and gives the error numbers a direct write would (a read-only target 5, a
// missing directory 3). A device is written directly. A writable file in a directory that takes
// no new names is written in place: the whole content in one write over the old bytes, synced,
// then cut to its length, so it is never found empty.
class DiskFileService : public FileService {
 public:
  [[nodiscard]] int Open(const std::string& name, OpenMode mode,
                         std::unique_ptr<OpenFile>& file) override;

 protected:
  // The unnamed file a replacement is written into, in `directory`; -1 with errno when it
  // cannot be had. Tests refuse it as a file system without unnamed files does.
  [[nodiscard]] virtual int OpenUnnamed(const std::string& directory, mode_t mode);
};

// The DOS error number for an errno of a failed open; `name` tells "file" from "path" not found.
[[nodiscard]] int DosOpenError(int err, const std::string& name);

}  // namespace platform
