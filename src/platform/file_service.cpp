#include "platform/file_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "platform/dos_errors.h"

namespace platform {

namespace {

// Read-ahead, and the write buffer of a replacement file.
constexpr std::size_t kBufferSize = 4096;
// As many links as the kernel follows in one path.
constexpr int kMaxLinkHops = 40;
constexpr int kTempNameTries = 100;
// The target's name is cut to this in the temporary name, to keep that within NAME_MAX.
constexpr std::size_t kMaxTempStem = 200;

// The directory a path names its file in: "." for a bare name.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  if (slash == 0) {
    return "/";
  }
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = open(path, flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) {
      return fd;
    }
  }
}

// Up to `size` bytes at `offset`, or at the descriptor's own place when it cannot seek.
ssize_t ReadAt(int fd, bool seekable, std::uint8_t* into, std::size_t size, std::uint64_t offset) {
  for (;;) {
    const ssize_t n =
        seekable ? pread(fd, into, size, static_cast<off_t>(offset)) : read(fd, into, size);
    if (n >= 0 || errno != EINTR) {
      return n;
    }
  }
}

bool WriteAllAt(int fd, bool seekable, const std::uint8_t* bytes, std::size_t size,
                std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n =
        seekable ? pwrite(fd, bytes, size, static_cast<off_t>(offset)) : write(fd, bytes, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Makes a rename in `directory` last through a crash; best effort.
void SyncDirectory(const std::string& directory) {
  const int fd = OpenRetrying(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Follows symbolic links in the last part of `name` to the file they stand for. Answers 0 or an
// errno; `exists` and `st` tell about the file found.
int FollowLinks(const std::string& name, std::string& path, bool& exists, struct stat& st) {
  path = name;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (lstat(path.c_str(), &st) != 0) {
      exists = false;
      return errno == ENOENT ? 0 : errno;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return 0;
    }
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0) {
      return errno;
    }
    if (n == 0) {
      return ENOENT;
    }
    if (static_cast<std::size_t>(n) == sizeof target) {
      return ENAMETOOLONG;
    }
    std::string next(target, static_cast<std::size_t>(n));
    // A relative link is relative to the directory the link is in.
    if (next.front() != '/' && path.find('/') != std::string::npos) {
      next = DirectoryOf(path) + "/" + next;
    }
    path = std::move(next);
  }
  return ELOOP;
}

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;

// A temporary file beside `target` is named ".NAME.XXXXXX": the directory, then this.
std::string TempPrefix(const std::string& target) {
  return '.' + BaseOf(target).substr(0, kMaxTempStem) + '.';
}

std::string TempStem(const std::string& target) {
  std::string stem = DirectoryOf(target);
  if (stem.back() != '/') {
    stem += '/';
  }
  return stem + TempPrefix(target);
}

std::string RandomTempName(const std::string& stem) {
  static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                (static_cast<std::uint64_t>(getpid()) << 32)};
  std::string temp = stem;
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    temp += kLetters[generator() % (sizeof kLetters - 1)];
  }
  return temp;
}

// Creates a new file ".NAME.XXXXXX" beside `target`; -1 with errno when it cannot.
int CreateTemp(const std::string& target, mode_t mode, std::string& temp) {
  const std::string stem = TempStem(target);
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    temp = RandomTempName(stem);
    const int fd = OpenRetrying(temp.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

// Gives the unnamed file `fd` a temporary name beside `target`; 0 or an errno.
int LinkUnnamed(int fd, const std::string& target, std::string& temp) {
  const std::string stem = TempStem(target);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    temp = RandomTempName(stem);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return 0;
    }
    // Without /proc, linking by the descriptor itself takes a privilege most users lack.
    if (errno == ENOENT && linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0) {
      return 0;
    }
    if (errno != EEXIST) {
      temp.clear();
      return errno;
    }
  }
  temp.clear();
  return EEXIST;
}

// Removes what saves of `target` that were killed left behind: regular files of our temporary
// naming pattern beside it. Best effort.
void RemoveStaleTemps(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  const std::string prefix = TempPrefix(target);
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    return;
  }
  const std::string_view letters(kLetters, sizeof kLetters - 1);
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix) ||
        name.substr(prefix.size()).find_first_not_of(letters) != std::string_view::npos) {
      continue;
    }
    stale.emplace_back(name);
  }
  closedir(dir);
  for (const std::string& name : stale) {
    const std::string path = (directory == "/" ? "/" : directory + "/") + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      unlink(path.c_str());
    }
  }
}

// What every open file on the disk has: its descriptor, closed with it, and its position.
class DiskFile : public OpenFile {
 public:
  explicit DiskFile(int fd) : fd_(fd) {}
  ~DiskFile() override {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  int Position(std::uint64_t& position) override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    position = position_;
    return kNoError;
  }

 protected:
  int fd_;
  std::uint64_t position_ = 0;
};

// An open file on the disk, read and written straight through (kRead, kReadWrite, and a device
// being replaced). Reads go through a read-ahead buffer at the file's own position (pread), so
// reading record by record is not a system call a byte.
class DirectFile final : public DiskFile {
 public:
  DirectFile(int fd, OpenMode mode, bool seekable)
      : DiskFile(fd), mode_(mode), seekable_(seekable) {}

  int Read(std::span<std::uint8_t> into, std::size_t& got) override {
    got = 0;
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    while (got < into.size()) {
      const std::size_t want = into.size() - got;
      if (position_ >= readStart_ && position_ < readStart_ + readBuffer_.size()) {
        const std::size_t at = static_cast<std::size_t>(position_ - readStart_);
        const std::size_t n = std::min(want, readBuffer_.size() - at);
        std::copy_n(readBuffer_.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin() + got);
        got += n;
        position_ += n;
        continue;
      }
      if (want >= kBufferSize) {
        const ssize_t n = ReadAt(fd_, seekable_, into.data() + got, want, position_);
        if (n < 0) {
          return kReadPastEnd;
        }
        if (n == 0) {
          break;
        }
        got += static_cast<std::size_t>(n);
        position_ += static_cast<std::uint64_t>(n);
        continue;
      }
      readBuffer_.resize(kBufferSize);
      readStart_ = position_;
      const ssize_t n = ReadAt(fd_, seekable_, readBuffer_.data(), kBufferSize, position_);
      if (n < 0) {
        readBuffer_.clear();
        return kReadPastEnd;
      }
      readBuffer_.resize(static_cast<std::size_t>(n));
      if (n == 0) {
        break;
      }
    }
    return kNoError;
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    // What DOS answers for writing to a handle opened for reading only.
    if (mode_ == OpenMode::kRead) {
      return kAccessDenied;
    }
    readBuffer_.clear();
    written_ = true;
    if (!WriteAllAt(fd_, seekable_, bytes.data(), bytes.size(), position_)) {
      return kDiskWriteError;
    }
    position_ += bytes.size();
    return kNoError;
  }

  int Size(std::uint64_t& size) override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
      return kReadPastEnd;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return kNoError;
  }

  int Close() override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    // The descriptor is gone whatever close answers; for a file written to, a failure may mean
    // lost data.
    if (close(std::exchange(fd_, -1)) != 0 && written_) {
      return kDiskWriteError;
    }
    return kNoError;
  }

 private:
  OpenMode mode_;
  bool seekable_;
  std::vector<std::uint8_t> readBuffer_;  // the bytes from readStart_ on
  std::uint64_t readStart_ = 0;
  bool written_ = false;
};

// How a replacement reaches the target's place on Close.
enum class Commit {
  kUnnamed,  // fd_ is an unnamed file in the target's directory: named, then renamed over it
  kNamed,    // fd_ is the temporary file temp_: renamed over the target
  kInPlace,  // fd_ is the target itself, in a directory that takes no new names
};

// A replacement (kReplace) of a regular file or a new one. The new content is kept in memory and
// goes to the disk only on Close, in one write: beside the target and renamed over it, so a save
// that fails or is killed leaves the previous file whole; or, where the directory takes no new
// names, over the old bytes and then cut to its length, so the file is never found empty.
class StagedFile final : public DiskFile {
 public:
  StagedFile(int fd, Commit commit, std::string target, std::string temp = {})
      : DiskFile(fd), commit_(commit), target_(std::move(target)), temp_(std::move(temp)) {}

  ~StagedFile() override {
    if (!temp_.empty()) {
      unlink(temp_.c_str());
    }
  }

  int Read(std::span<std::uint8_t> into, std::size_t& got) override {
    got = 0;
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    if (position_ < content_.size()) {
      got = std::min(into.size(), static_cast<std::size_t>(content_.size() - position_));
      std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(position_), got, into.begin());
      position_ += got;
    }
    return kNoError;
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    const std::size_t at = static_cast<std::size_t>(position_);
    if (content_.size() < at + bytes.size()) {
      content_.resize(at + bytes.size());
    }
    std::copy(bytes.begin(), bytes.end(), content_.begin() + static_cast<std::ptrdiff_t>(at));
    position_ += bytes.size();
    return kNoError;
  }

  int Size(std::uint64_t& size) override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    size = content_.size();
    return kNoError;
  }

  int Close() override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    int error = WriteOut();
    // The descriptor is gone whatever close answers; a failure may mean lost data.
    if (close(std::exchange(fd_, -1)) != 0 && error == kNoError) {
      error = kDiskWriteError;
    }
    if (!temp_.empty()) {
      unlink(temp_.c_str());
      temp_.clear();
    }
    return error;
  }

 private:
  // Puts the content on the disk and in the target's place. An unnamed file gets its temporary
  // name only just before the rename, so a kill hardly ever leaves a name behind.
  int WriteOut() {
    if (!WriteAllAt(fd_, true, content_.data(), content_.size(), 0) || fsync(fd_) != 0) {
      return kDiskWriteError;
    }
    if (commit_ == Commit::kInPlace) {
      // The old bytes were overwritten whole; only a longer old file leaves a tail to cut.
      if (ftruncate(fd_, static_cast<off_t>(content_.size())) != 0 || fsync(fd_) != 0) {
        return kDiskWriteError;
      }
      return kNoError;
    }
    if (commit_ == Commit::kUnnamed && LinkUnnamed(fd_, target_, temp_) != 0) {
      return kDiskWriteError;
    }
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
      return kDiskWriteError;
    }
    temp_.clear();
    SyncDirectory(DirectoryOf(target_));
    return kNoError;
  }

  Commit commit_;
  std::string target_;
  std::string temp_;  // the temporary name while it exists on the disk
  std::vector<std::uint8_t> content_;
};

// Opens without waiting (a FIFO would block until someone writes to it) and refuses what is no
// file of records: only regular files and character devices (such as /dev/null) are, as DOS
// answers 5 for a directory.
int OpenExisting(const std::string& name, int flags, int& fd, struct stat& st) {
  fd = OpenRetrying(name.c_str(), flags | O_NONBLOCK);
  if (fd < 0) {
    return DosOpenError(errno, name);
  }
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    close(fd);
    fd = -1;
    return kAccessDenied;
  }
  // A device then reads and writes as it would without the flag; a regular file ignores it.
  if (S_ISCHR(st.st_mode)) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return kNoError;
}

// `openUnnamed` opens an unnamed file in a directory (DiskFileService::OpenUnnamed).
int OpenReplace(const std::string& name, std::unique_ptr<OpenFile>& file,
                const std::function<int(const std::string&, mode_t)>& openUnnamed) {
  std::string target;
  bool exists = false;
  struct stat old {};
  if (const int err = FollowLinks(name, target, exists, old); err != 0) {
    return DosOpenError(err, target);
  }
  // "DIR/" can only name a directory.
  if (BaseOf(target).empty()) {
    return kAccessDenied;
  }
  if (exists) {
    // Opening the target for writing tells what a direct write would meet (read-only file,
    // read-only file system, a program running from it).
    int fd = -1;
    struct stat st {};
    if (const int error = OpenExisting(target, O_WRONLY, fd, st); error != kNoError) {
      return error;
    }
    if (S_ISCHR(st.st_mode)) {
      // A device: there is nothing to stage.
      file = std::make_unique<DirectFile>(fd, OpenMode::kReplace, false);
      return kNoError;
    }
    close(fd);
    RemoveStaleTemps(target);
  }
  // A new file gets what creating it directly would give: 0666 less the umask.
  const mode_t mode = exists ? 0600 : 0666;
  Commit commit = Commit::kUnnamed;
  std::string temp;
  int fd = openUnnamed(DirectoryOf(target), mode);
  if (fd < 0 && errno != EACCES && errno != EPERM && errno != ENOENT && errno != ENOTDIR &&
      errno != EROFS) {
    // A file system without unnamed files.
    commit = Commit::kNamed;
    fd = CreateTemp(target, mode, temp);
  }
  if (fd < 0) {
    const int err = errno;
    if (exists && (err == EACCES || err == EPERM)) {
      // The directory takes no new names but the file itself is writable: write it in place, as
      // the old program would have, but without emptying it first.
      const int direct = OpenRetrying(target.c_str(), O_WRONLY);
      if (direct < 0) {
        return DosOpenError(errno, target);
      }
      file = std::make_unique<StagedFile>(direct, Commit::kInPlace, target);
      return kNoError;
    }
    return DosOpenError(err, target);
  }
  if (exists) {
    // Owner first: a change of owner clears set-id bits. Only root can give the file back to
    // another user; the group is worth a try for anyone. Both are best effort.
    const uid_t owner = geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1);
    if (fchown(fd, owner, old.st_gid) != 0) {
      // Kept by the user who saves it.
    }
    fchmod(fd, old.st_mode & 07777);
  }
  file = std::make_unique<StagedFile>(fd, commit, target, std::move(temp));
  return kNoError;
}

}  // namespace

int DiskFileService::Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>& file) {
  if (name.empty()) {
    return kFileNotFound;
  }
  if (mode == OpenMode::kReplace) {
    return OpenReplace(name, file, [this](const std::string& directory, mode_t unnamedMode) {
      return OpenUnnamed(directory, unnamedMode);
    });
  }
  int fd = -1;
  struct stat st {};
  if (const int error = OpenExisting(name, mode == OpenMode::kRead ? O_RDONLY : O_RDWR, fd, st);
      error != kNoError) {
    return error;
  }
  file = std::make_unique<DirectFile>(fd, mode, S_ISREG(st.st_mode));
  return kNoError;
}

int DiskFileService::OpenUnnamed(const std::string& directory, mode_t mode) {
  return OpenRetrying(directory.c_str(), O_TMPFILE | O_RDWR, mode);
}

int DosOpenError(int err, const std::string& name) {
  switch (err) {
    case ENOENT:
      return IsDirectory(DirectoryOf(name)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY and the rest
      return kAccessDenied;
  }
}

}  // namespace platform
