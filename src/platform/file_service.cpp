#include "platform/file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Creates a new file ".NAME.XXXXXX" beside `target`; -1 with errno when it cannot.
int CreateTemp(const std::string& target, mode_t mode, std::string& temp) {
  static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                (static_cast<std::uint64_t>(getpid()) << 32)};
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string stem = DirectoryOf(target);
  if (stem.back() != '/') {
    stem += '/';
  }
  stem += '.';
  stem += BaseOf(target).substr(0, kMaxTempStem);
  stem += '.';
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    temp = stem;
    for (int i = 0; i < 6; ++i) {
      temp += kLetters[generator() % (sizeof kLetters - 1)];
    }
    const int fd = OpenRetrying(temp.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

// An open file on the disk. Reads go through a read-ahead buffer at the file's own position
// (pread), so reading record by record is not a system call a byte. A staged file (kReplace) is
// written into `temp_` through a write buffer and renamed over `target_` on Close; other files
// are written straight through.
class DiskFile final : public OpenFile {
 public:
  DiskFile(int fd, OpenMode mode, bool seekable, std::string temp = {}, std::string target = {})
      : fd_(fd),
        mode_(mode),
        seekable_(seekable),
        temp_(std::move(temp)),
        target_(std::move(target)) {}

  ~DiskFile() override {
    if (fd_ >= 0) {
      close(fd_);
    }
    if (!temp_.empty()) {
      unlink(temp_.c_str());
    }
  }

  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  int Read(std::span<std::uint8_t> into, std::size_t& got) override {
    got = 0;
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    // Reads see what was written before them.
    if (const int error = Flush(); error != kNoError) {
      return error;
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
    if (writeFailed_) {
      return kDiskWriteError;
    }
    readBuffer_.clear();
    written_ = true;
    if (temp_.empty()) {
      if (!WriteAllAt(fd_, seekable_, bytes.data(), bytes.size(), position_)) {
        return kDiskWriteError;
      }
      position_ += bytes.size();
      return kNoError;
    }
    if (!writeBuffer_.empty() && writeStart_ + writeBuffer_.size() != position_) {
      if (const int error = Flush(); error != kNoError) {
        return error;
      }
    }
    if (writeBuffer_.empty()) {
      writeStart_ = position_;
    }
    writeBuffer_.insert(writeBuffer_.end(), bytes.begin(), bytes.end());
    position_ += bytes.size();
    return writeBuffer_.size() >= kBufferSize ? Flush() : kNoError;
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
    if (!writeBuffer_.empty()) {
      size = std::max<std::uint64_t>(size, writeStart_ + writeBuffer_.size());
    }
    return kNoError;
  }

  int Position(std::uint64_t& position) override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    position = position_;
    return kNoError;
  }

  int Close() override {
    if (fd_ < 0) {
      return kFileNotOpen;
    }
    const bool staged = !temp_.empty();
    int error = kNoError;
    if (staged) {
      error = Flush();
      if (error == kNoError && fsync(fd_) != 0) {
        error = kDiskWriteError;
      }
    }
    // The descriptor is gone whatever close answers; for a file written to, a failure may mean
    // lost data.
    if (close(std::exchange(fd_, -1)) != 0 && (staged || written_) && error == kNoError) {
      error = kDiskWriteError;
    }
    if (staged) {
      if (error == kNoError && rename(temp_.c_str(), target_.c_str()) != 0) {
        error = kDiskWriteError;
      }
      if (error != kNoError) {
        unlink(temp_.c_str());
      } else {
        SyncDirectory(DirectoryOf(target_));
      }
      temp_.clear();
    }
    return error;
  }

 private:
  // Writes out the write buffer. A failure sticks: every later write and the Close answer it,
  // so a replacement with a hole in it never takes the old file's place.
  int Flush() {
    if (!writeBuffer_.empty()) {
      if (!WriteAllAt(fd_, true, writeBuffer_.data(), writeBuffer_.size(), writeStart_)) {
        writeFailed_ = true;
      }
      writeBuffer_.clear();
    }
    return writeFailed_ ? kDiskWriteError : kNoError;
  }

  int fd_;
  OpenMode mode_;
  bool seekable_;
  std::string temp_;  // empty once committed, and for files not staged
  std::string target_;
  std::uint64_t position_ = 0;
  std::vector<std::uint8_t> readBuffer_;  // the bytes from readStart_ on
  std::uint64_t readStart_ = 0;
  std::vector<std::uint8_t> writeBuffer_;  // the bytes from writeStart_ on, not yet written
  std::uint64_t writeStart_ = 0;
  bool writeFailed_ = false;
  bool written_ = false;
};

int OpenReplace(const std::string& name, std::unique_ptr<OpenFile>& file) {
  std::string target;
  bool exists = false;
  struct stat old {};
  if (const int err = FollowLinks(name, target, exists, old); err != 0) {
    return DosOpenError(err, target);
  }
  // "DIR/" can only name a directory.
  if (BaseOf(target).empty() || (exists && S_ISDIR(old.st_mode))) {
    return kAccessDenied;
  }
  if (exists) {
    // Opening the target for writing tells what a direct write would meet (read-only file,
    // read-only file system, a program running from it).
    const bool regular = S_ISREG(old.st_mode);
    const int fd = OpenRetrying(target.c_str(), O_WRONLY | (regular ? 0 : O_TRUNC));
    if (fd < 0) {
      return DosOpenError(errno, target);
    }
    if (!regular) {
      // A device: there is nothing to stage.
      file = std::make_unique<DiskFile>(fd, OpenMode::kReplace, S_ISBLK(old.st_mode));
      return kNoError;
    }
    close(fd);
  }
  std::string temp;
  // A new file gets what creating it directly would give: 0666 less the umask.
  const int fd = CreateTemp(target, exists ? 0600 : 0666, temp);
  if (fd < 0) {
    const int err = errno;
    if (exists && (err == EACCES || err == EPERM)) {
      // The directory takes no new names but the file itself is writable: write it in place, as
      // the old program would have.
      const int direct = OpenRetrying(target.c_str(), O_WRONLY | O_TRUNC);
      if (direct < 0) {
        return DosOpenError(errno, target);
      }
      file = std::make_unique<DiskFile>(direct, OpenMode::kReplace, true);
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
  file = std::make_unique<DiskFile>(fd, OpenMode::kReplace, true, std::move(temp), target);
  return kNoError;
}

}  // namespace

int DiskFileService::Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>& file) {
  if (name.empty()) {
    return kFileNotFound;
  }
  if (mode == OpenMode::kReplace) {
    return OpenReplace(name, file);
  }
  const int fd = OpenRetrying(name.c_str(), mode == OpenMode::kRead ? O_RDONLY : O_RDWR);
  if (fd < 0) {
    return DosOpenError(errno, name);
  }
  struct stat st {};
  // A directory opens for reading on Linux; under DOS it is no file.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  file = std::make_unique<DiskFile>(fd, mode, S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
  return kNoError;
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
