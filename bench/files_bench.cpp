// The disk's file service on the files the programs use: a hiscore file's save (960 bytes,
// replaced whole and synced) and its reading record by record.
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_service.h"

namespace {

// A whole number of records, 960 / 20 = 48; Save relies on this, since each step writes a full
// kRecordSize from the vector.
constexpr std::size_t kFileSize = 960;
constexpr std::size_t kRecordSize = 20;

class Scratch {
 public:
  Scratch() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
    std::string pattern = std::filesystem::temp_directory_path() / "tolvo-bench.XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~Scratch() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File() const { return path_ + "/Tolvo.Scr"; }

 private:
  std::string path_;
};

// Stops at the first call that answers other than 0; the unique_ptr then destroys the open file.
bool Save(platform::FileService& files, const std::string& name,
          const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<platform::OpenFile> file;
  if (files.Open(name, platform::OpenMode::kReplace, file) != 0) {
    return false;
  }
  for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
    if (file->Write({bytes.data() + at, kRecordSize}) != 0) {
      return false;
    }
  }
  // An error reported only on closing also fails the save.
  return file->Close() == 0;
}

void BM_SaveHiscoreFile(benchmark::State& state) {
  Scratch dir;
  platform::DiskFileService disk;
  std::vector<std::uint8_t> bytes(kFileSize, 0x5A);
  // Saving once before the timing means that each timed save replaces an existing file.
  if (!Save(disk, dir.File(), bytes)) {
    state.SkipWithError("cannot save");
    return;
  }
  for (auto _ : state) {
    if (!Save(disk, dir.File(), bytes)) {
      state.SkipWithError("cannot save");
      return;
    }
  }
}
BENCHMARK(BM_SaveHiscoreFile)->Unit(benchmark::kMicrosecond);

void BM_ReadHiscoreFile(benchmark::State& state) {
  Scratch dir;
  platform::DiskFileService disk;
  if (!Save(disk, dir.File(), std::vector<std::uint8_t>(kFileSize, 0x5A))) {
    state.SkipWithError("cannot save");
    return;
  }
  std::vector<std::uint8_t> record(kRecordSize);
  for (auto _ : state) {
    std::unique_ptr<platform::OpenFile> file;
    if (disk.Open(dir.File(), platform::OpenMode::kReadWrite, file) != 0) {
      state.SkipWithError("cannot open");
      return;
    }
    std::size_t got = 0;
    // A count short of a full record ends the loop: after 48 full reads a 49th meets the end of
    // the file, and is timed too.
    do {
      if (file->Read(record, got) != 0) {
        state.SkipWithError("cannot read");
        return;
      }
    } while (got == kRecordSize);
    if (file->Close() != 0) {
      state.SkipWithError("cannot close");
      return;
    }
  }
}
BENCHMARK(BM_ReadHiscoreFile)->Unit(benchmark::kMicrosecond);

}  // namespace
