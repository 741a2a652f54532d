#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_service.h"

namespace testing_support {

// A file service that passes everything on to another one (normally the disk, in a TempDir)
// except the faults it is told to inject. A fault names a file as it is given to Open, or every
// file when the name is empty; the first fault that fits an operation is the one that happens.
class FaultyFileService : public platform::FileService {
 public:
  explicit FaultyFileService(platform::FileService& inner) : inner_(inner) {}

  // Open answers `error` and opens nothing.
  void FailOpen(std::string name, int error);
  // Writing answers `error` once `afterBytes` bytes have been written through one open file, as a
  // disk filling up half-way: with `partial` the write that crosses the limit puts the bytes up
  // to it through first.
  void FailWrite(std::string name, std::uint64_t afterBytes, int error = 101, bool partial = true);
  // Reading answers `error`, with nothing read, once `afterBytes` bytes have been read through
  // one open file.
  void FailRead(std::string name, std::uint64_t afterBytes, int error = 100);
  // Close answers `error` without closing the file underneath, which is then dropped: a file
  // being replaced is discarded.
  void FailClose(std::string name, int error = 101);

  int Open(const std::string& name, platform::OpenMode mode,
           std::unique_ptr<platform::OpenFile>& file) override;

  enum class Operation { kOpen, kRead, kWrite, kClose };
  struct Fault {
    Operation operation;
    std::string name;
    int error;
    std::uint64_t afterBytes = 0;
    bool partial = false;
  };

 private:
  std::optional<Fault> Find(Operation operation, const std::string& name) const;

  platform::FileService& inner_;
  std::vector<Fault> faults_;
};

// Files marked read-only open for reading only: any other open is access denied, as under DOS.
// The tests run as root, where the disk itself would let them be written.
class ReadOnlyFiles : public platform::FileService {
 public:
  explicit ReadOnlyFiles(platform::FileService& inner) : inner_(inner) {}
  void Mark(std::string name) { names_.insert(std::move(name)); }

  int Open(const std::string& name, platform::OpenMode mode,
           std::unique_ptr<platform::OpenFile>& file) override;

 private:
  platform::FileService& inner_;
  std::set<std::string> names_;
};

}  // namespace testing_support
