#include "support/faulty_files.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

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

TempDir::TempDir() {
  char pattern[] = "/tmp/tolvo-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A test may leave directories read-only; they must take removals again.
  for (fs::recursive_directory_iterator
           it(path_, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::Path(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view content) const {
  const std::string path = Path(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path);
  }
  return path;
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempDir::Entries(std::string_view under) const {
  std::vector<std::string> names;
  std::error_code ec;
  const std::string dir = under.empty() ? path_ : Path(under);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
