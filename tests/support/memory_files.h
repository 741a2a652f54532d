#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_service.h"

namespace testing_support {

// The file service of the tests and the fuzz harnesses: files in memory, with the semantics the
// disk service gives the programs (a missing file does not open (2), a file opened for reading
// only takes no writes (5), a replacement takes the old file's place only when it is closed),
// and the faults a test tells it to inject.
//
// Over another service (the disk, in a TempDir) the names it does not hold are opened there, so
// the faults reach real files too. A fault names a file as it is given to Open, or every file
// when the name is empty; the first fault that fits an operation is the one that happens.
class MemoryFiles : public platform::FileService {
 public:
  using Bytes = std::vector<std::uint8_t>;

  MemoryFiles() = default;
  explicit MemoryFiles(platform::FileService& under) : under_(&under) {}

  void Put(const std::string& name, Bytes bytes);
  // The file's bytes, or nullptr when it holds no such file.
  const Bytes* Find(const std::string& name) const;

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
  // The file opens for reading only: any other open is access denied, as under DOS. The tests
  // run as root, where the disk itself would let it be written.
  void MarkReadOnly(std::string name) { readOnly_.insert(std::move(name)); }

  int Open(const std::string& name, platform::OpenMode mode,
           std::unique_ptr<platform::OpenFile>& file) override;

  // Called with the file's name each time a replacement held in memory has taken its place.
  std::function<void(const std::string&)> onCommit;
  int commits = 0;

 private:
  friend class MemoryFile;
  friend class FaultyFile;
  enum class Operation { kOpen, kRead, kWrite, kClose };
  struct Fault {
    Operation operation;
    std::string name;
    int error;
    std::uint64_t afterBytes = 0;
    bool partial = false;
  };

  std::optional<Fault> FindFault(Operation operation, const std::string& name) const;
  int OpenHere(const std::string& name, platform::OpenMode mode,
               std::unique_ptr<platform::OpenFile>& file);
  void Commit(const std::string& name, std::shared_ptr<Bytes> bytes);

  platform::FileService* under_ = nullptr;
  std::map<std::string, std::shared_ptr<Bytes>> files_;
  std::vector<Fault> faults_;
  std::set<std::string> readOnly_;
};

}  // namespace testing_support
