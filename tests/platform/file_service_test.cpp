/*
 * Checks DiskFileService against a real file system, with a temporary directory for each test's
 * files. Most tests open a name in one of the three modes, act on the file, then look at the
 * directory itself for contents, permissions and leftover names. Tests of replacement run twice,
 * once for each way of staging the new content. What would disturb the test process, such as
 * resource limits, giving up root or sudden death, happens in a child, which can send back a
 * vector of ints for the parent to compare. Where such a child answers nullopt because its setup
 * failed, the test is skipped.
 */
#include "platform/file_service.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace {

using platform::DiskFileService;
using platform::OpenFile;
using platform::OpenMode;
using testing_support::BecomeNobody;
using testing_support::InChild;
using testing_support::kNobody;
using testing_support::TempDir;
using Strings = std::vector<std::string>;

const char* ModeName(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return "read";
    case OpenMode::kReadWrite:
      return "read-write";
    case OpenMode::kReplace:
      return "replace";
  }
  return "?";
}

// Answers what Write answers, 0 for success, so callers can compare it directly with a DOS error
// number.
int WriteText(OpenFile& file, std::string_view text) {
  return file.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The rest of the file, read `chunk` bytes at a time; `error` is what the last read answered.
std::string ReadRest(OpenFile& file, std::size_t chunk, int& error) {
  std::string text;
  std::vector<std::uint8_t> buffer(chunk);
  // A short read is no end: only an error or a read of 0 bytes stops the loop, and text gathered
  // before an error is still returned. `chunk` must be at least 1, since an empty buffer can take
  // no bytes.
  for (;;) {
    std::size_t got = 0;
    error = file.Read(buffer, got);
    if (error != 0 || got == 0) {
      return text;
    }
    text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
  }
}

// Bytes that repeat only every 251 positions, so a block that is lost, doubled or shifted shows
// up. Byte 4096, for example, is 4096 * 7 % 251 = 58, while byte 0 is 0. The text holds zero bytes
// too, which catches code that treats it as a C string.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    text[i] = static_cast<char>(i * 7 % 251);
  }
  return text;
}

// Uses lstat, so a symbolic link is described itself and not what it points to. The struct starts
// zeroed, so for a name that does not exist the file type checks come out false.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

mode_t PermissionsOf(const std::string& path) {
  // Drops the file type but keeps the set-user-ID, set-group-ID and sticky bits: a regular file's
  // 0100640 gives 0640, and 04755 stays whole.
  return StatOf(path).st_mode & 07777;
}

bool IsLink(const std::string& path) {
  return S_ISLNK(StatOf(path).st_mode);
}

// The mask can be read only by setting it, so it is 022 for a moment and then put back. It belongs
// to the whole process, so no other thread should create files meanwhile.
mode_t CurrentUmask() {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// Members are destroyed in reverse order, so a file a test leaves open in file_ is released before
// disk_ and before the directory it lives in.
class DiskFileServiceTest : public testing::Test {
 protected:
  TempDir dir_;
  DiskFileService disk_;
  std::unique_ptr<OpenFile> file_;
};

// A file system without unnamed files, as O_TMPFILE's open answers there.
class NoUnnamedFiles : public DiskFileService {
 protected:
  // Fails as the system call would, with -1 and the reason in errno, which makes Open fall back to
  // a named temporary file.
  int OpenUnnamed(const std::string&, mode_t) override {
    errno = EOPNOTSUPP;
    return -1;
  }
};

// Where a replacement is staged until Close: an unnamed file, or where the file system has
// none, a named temporary file beside the target. Either way a save must do the same.
enum class Staging { kUnnamed, kNamed };

// GoogleTest finds this by argument-dependent lookup when it prints the parameter, so it has to
// stay in the same namespace as Staging.
void PrintTo(Staging staging, std::ostream* os) {
  *os << (staging == Staging::kNamed ? "named" : "unnamed");
}

class Replacement : public DiskFileServiceTest, public testing::WithParamInterface<Staging> {
 protected:
  // Tests of this suite must open through Disk(): using disk_ directly would test the unnamed way
  // twice and the named way not at all.
  DiskFileService& Disk() { return GetParam() == Staging::kNamed ? noUnnamed_ : disk_; }

 private:
  NoUnnamedFiles noUnnamed_;
};

INSTANTIATE_TEST_SUITE_P(EitherWay, Replacement,
                         testing::Values(Staging::kUnnamed, Staging::kNamed),
                         [](const testing::TestParamInfo<Staging>& staging) {
                           // These become the ends of the test names, as in
                           // EitherWay/Replacement.DroppedWithoutCloseLeavesTheOldFile/InAnUnnamedFile.
                           // GoogleTest wants them unique and without spaces or dashes.
                           return staging.param == Staging::kNamed ? "InANamedTemporaryFile"
                                                                   : "InAnUnnamedFile";
                         });

TEST_F(DiskFileServiceTest, FailedOpensAnswerTheDosError) {
  dir_.Write("file", "x");
  ASSERT_EQ(mkdir(dir_.Path("dir").c_str(), 0755), 0);
  // Each of the two links names the other, so following either one never reaches a file and the
  // system answers ELOOP.
  ASSERT_EQ(symlink("loop2", dir_.Path("loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", dir_.Path("loop2").c_str()), 0);
  ASSERT_EQ(symlink("nowhere/file", dir_.Path("lost").c_str()), 0);
  // Longer than the 255 bytes that common file systems allow for one name.
  const std::string tooLong(300, 'x');
  struct Case {
    std::string name;
    OpenMode mode;
    int error;
  };
  // A last part that does not exist is "file not found", while trouble on the way to it is "path
  // not found". "missing" has no kReplace row because there the open succeeds and would create the
  // file. "lost" fails for kReplace because the link leads into a directory that does not exist.
  const Case cases[] = {
      {"", OpenMode::kRead, platform::kFileNotFound},
      {"", OpenMode::kReplace, platform::kFileNotFound},
      {dir_.Path("missing"), OpenMode::kRead, platform::kFileNotFound},
      {dir_.Path("missing"), OpenMode::kReadWrite, platform::kFileNotFound},
      {dir_.Path("nowhere/file"), OpenMode::kRead, platform::kPathNotFound},
      {dir_.Path("nowhere/file"), OpenMode::kReadWrite, platform::kPathNotFound},
      {dir_.Path("nowhere/file"), OpenMode::kReplace, platform::kPathNotFound},
      {dir_.Path("file/x"), OpenMode::kRead, platform::kPathNotFound},
      {dir_.Path("file/x"), OpenMode::kReplace, platform::kPathNotFound},
      {dir_.Path(tooLong), OpenMode::kRead, platform::kPathNotFound},
      {dir_.Path(tooLong), OpenMode::kReplace, platform::kPathNotFound},
      {dir_.Path("loop1"), OpenMode::kRead, platform::kPathNotFound},
      {dir_.Path("loop1"), OpenMode::kReplace, platform::kPathNotFound},
      {dir_.Path("lost"), OpenMode::kReplace, platform::kPathNotFound},
      {dir_.Path("dir"), OpenMode::kRead, platform::kAccessDenied},
      {dir_.Path("dir"), OpenMode::kReadWrite, platform::kAccessDenied},
      {dir_.Path("dir"), OpenMode::kReplace, platform::kAccessDenied},
      {dir_.Path("dir/"), OpenMode::kReplace, platform::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.name << "' for " << ModeName(c.mode));
    EXPECT_EQ(disk_.Open(c.name, c.mode, file_), c.error);
    EXPECT_EQ(file_, nullptr);
  }
  // No failed replacement leaves a temporary file behind.
  EXPECT_EQ(dir_.Entries(), (Strings{"dir", "file", "loop1", "loop2", "lost"}));
  // Looked at as well because of the "dir/" row: a replacement staged in the directory part of
  // that name would have landed in here.
  EXPECT_EQ(dir_.Entries("dir"), Strings{});
}

TEST(DosOpenError, MapsErrnoToTheDosNumber) {
  struct Case {
    int err;
    std::string name;
    int error;
  };
  // ENOENT alone does not say which part of the path is absent, so the answer depends on the name:
  // /tmp exists, so the file is what is lacking, while /tmp/no-such-directory-here does not. A
  // bare name has no directory part to be absent. These rows therefore rely on the real contents
  // of /tmp.
  const Case cases[] = {
      {ENOENT, "/tmp/no-such-file", platform::kFileNotFound},
      {ENOENT, "bare-name", platform::kFileNotFound},
      {ENOENT, "/tmp/no-such-directory-here/file", platform::kPathNotFound},
      {ENOTDIR, "/tmp/x", platform::kPathNotFound},
      {ENAMETOOLONG, "/tmp/x", platform::kPathNotFound},
      {ELOOP, "/tmp/x", platform::kPathNotFound},
      {EMFILE, "/tmp/x", platform::kTooManyOpenFiles},
      {ENFILE, "/tmp/x", platform::kTooManyOpenFiles},
      {EACCES, "/tmp/x", platform::kAccessDenied},
      {EPERM, "/tmp/x", platform::kAccessDenied},
      {EROFS, "/tmp/x", platform::kAccessDenied},
      {EISDIR, "/tmp/x", platform::kAccessDenied},
      {ETXTBSY, "/tmp/x", platform::kAccessDenied},
      {EINVAL, "/tmp/x", platform::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "errno " << c.err << " for " << c.name);
    EXPECT_EQ(platform::DosOpenError(c.err, c.name), c.error);
  }
}

TEST_F(DiskFileServiceTest, RunningOutOfDescriptorsIsError4) {
  const std::string existing = dir_.Write("file", "x");
  struct Case {
    std::string name;
    OpenMode mode;
  };
  const Case cases[] = {
      {existing, OpenMode::kRead},
      {existing, OpenMode::kReadWrite},
      {existing, OpenMode::kReplace},
      {dir_.Path("new"), OpenMode::kReplace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " for " << ModeName(c.mode));
    const auto results = InChild([&]() -> std::optional<std::vector<int>> {
      rlimit limit{};
      // A soft limit may not exceed the hard one, so with a hard limit under 32 the call below
      // could not work.
      if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < 32) {
        return std::nullopt;
      }
      // Only the soft limit drops. Keeping the hard one lets the child raise the soft limit again
      // later without any privilege.
      const rlimit low{32, limit.rlim_max};
      if (setrlimit(RLIMIT_NOFILE, &low) != 0) {
        return std::nullopt;
      }
      DiskFileService disk;
      std::vector<std::unique_ptr<OpenFile>> open;
      int error = 0;
      // Opens files until the descriptors run out. With only 0, 1 and 2 in use at the start, 29
      // opens succeed and the thirtieth fails. The bound of 100 ends the loop if the limit has no
      // effect; `error` is then still 0 and the comparison in the parent fails.
      while (error == 0 && open.size() < 100) {
        open.emplace_back();
        error = disk.Open(existing, OpenMode::kRead, open.back());
      }
      std::unique_ptr<OpenFile> last;
      // A braced list is evaluated from left to right, and `open` still holds every descriptor
      // here, so the case under test meets a full table.
      const std::vector<int> errors{error, disk.Open(c.name, c.mode, last)};
      // The sanitizers need descriptors of their own while the files are freed.
      setrlimit(RLIMIT_NOFILE, &limit);
      return errors;
    });
    if (!results) {
      GTEST_SKIP() << "cannot limit open files in a child process";
    }
    EXPECT_EQ(*results,
              (std::vector<int>{platform::kTooManyOpenFiles, platform::kTooManyOpenFiles}));
  }
  // The failed replacements neither created "new" nor left a temporary file.
  EXPECT_EQ(dir_.Entries(), Strings{"file"});
}

// Root passes every permission check, so the checks run in a child that has given up root.
TEST_F(DiskFileServiceTest, PermissionsDeniedToAUserAreError5) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to become another user";
  }
  // The child must still be able to pass through this directory to the files once it is no longer
  // root.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  const std::string readOnly = dir_.Write("read-only", "old");
  const std::string secret = dir_.Write("secret", "old");
  ASSERT_EQ(mkdir(dir_.Path("locked").c_str(), 0755), 0);
  const std::string writable = dir_.Write("locked/writable", "old content");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(chmod(secret.c_str(), 0), 0);
  ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
  // Takes away write permission last, when the file inside is already in place: from here on the
  // other user can create no name in the directory.
  ASSERT_EQ(chmod(dir_.Path("locked").c_str(), 0555), 0);
  struct Case {
    std::string name;
    OpenMode mode;
    int error;
  };
  const std::vector<Case> cases = {
      // The editors' existence test: a read-only file passes.
      {readOnly, OpenMode::kRead, platform::kNoError},
      {readOnly, OpenMode::kReadWrite, platform::kAccessDenied},
      {readOnly, OpenMode::kReplace, platform::kAccessDenied},
      {secret, OpenMode::kRead, platform::kAccessDenied},
      {dir_.Path("locked/new"), OpenMode::kReplace, platform::kAccessDenied},
      // A writable file in a directory that takes no new names is written in place.
      {writable, OpenMode::kReplace, platform::kNoError},
  };
  const auto results = InChild([&]() -> std::optional<std::vector<int>> {
    if (!BecomeNobody()) {
      return std::nullopt;
    }
    DiskFileService disk;
    std::vector<int> errors;
    for (const Case& c : cases) {
      std::unique_ptr<OpenFile> file;
      int error = disk.Open(c.name, c.mode, file);
      // A successful replacement is carried through to Close, because an error may show only when
      // the content is written out. The first error is the one kept. The other modes are judged by
      // their open alone.
      if (error == 0 && c.mode == OpenMode::kReplace) {
        error = WriteText(*file, "new");
        const int closed = file->Close();
        error = error ? error : closed;
      }
      errors.push_back(error);
    }
    return errors;
  });
  if (!results) {
    GTEST_SKIP() << "cannot become user " << kNobody;
  }
  ASSERT_EQ(results->size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].name << " for " << ModeName(cases[i].mode));
    EXPECT_EQ((*results)[i], cases[i].error);
  }
  EXPECT_EQ(dir_.Read("read-only"), "old");
  // Exactly "new" also proves that the file was cut to its new length: overwriting the first three
  // bytes of "old content" and no more would leave "new content".
  EXPECT_EQ(dir_.Read("locked/writable"), "new");
  EXPECT_EQ(dir_.Entries("locked"), Strings{"writable"});
}

TEST_F(DiskFileServiceTest, ReadsInAnyPiecesGiveTheWholeFileThenNothing) {
  const std::string content = Pattern(10000);
  const std::string name = dir_.Write("data", content);
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite}) {
    // The sizes cover single bytes, both sides of 4096, the exact file size and more than the file
    // holds. With 3, the file takes 3333 full reads and one of a single byte. With 10000, the
    // first read takes everything and the next must answer 0 bytes without an error.
    for (std::size_t chunk : {1, 3, 4095, 4096, 4097, 10000, 20000}) {
      SCOPED_TRACE(testing::Message() << ModeName(mode) << " in pieces of " << chunk);
      ASSERT_EQ(disk_.Open(name, mode, file_), 0);
      std::uint64_t size = 0;
      // Asked before any read, so the full content read afterwards also shows that Size does not
      // move the position.
      EXPECT_EQ(file_->Size(size), 0);
      EXPECT_EQ(size, content.size());
      int error = -1;
      EXPECT_EQ(ReadRest(*file_, chunk, error), content);
      EXPECT_EQ(error, 0);
      std::uint64_t position = 0;
      EXPECT_EQ(file_->Position(position), 0);
      EXPECT_EQ(position, content.size());
      EXPECT_EQ(file_->Close(), 0);
    }
  }
}

TEST_F(DiskFileServiceTest, ReadWriteFileWritesAtItsPosition) {
  const std::string name = dir_.Write("data", "abcdef");
  ASSERT_EQ(disk_.Open(name, OpenMode::kReadWrite, file_), 0);
  // One byte is read so that the write begins at position 1, even if the service has read further
  // ahead. "XY" then replaces "bc", the rest reads as "def", and "gh" at the end makes the file
  // grow from 6 to 8 bytes.
  std::uint8_t one[1];
  std::size_t got = 0;
  ASSERT_EQ(file_->Read(one, got), 0);
  EXPECT_EQ(WriteText(*file_, "XY"), 0);
  int error = -1;
  EXPECT_EQ(ReadRest(*file_, 1, error), "def");
  EXPECT_EQ(WriteText(*file_, "gh"), 0);
  EXPECT_EQ(file_->Close(), 0);
  EXPECT_EQ(dir_.Read("data"), "aXYdefgh");
}

TEST_F(DiskFileServiceTest, ReadOnlyFileRefusesWrites) {
  const std::string name = dir_.Write("data", "abc");
  ASSERT_EQ(disk_.Open(name, OpenMode::kRead, file_), 0);
  EXPECT_EQ(WriteText(*file_, "x"), platform::kAccessDenied);
  // The refused write is not held against the file: closing it still succeeds.
  EXPECT_EQ(file_->Close(), 0);
  EXPECT_EQ(dir_.Read("data"), "abc");
}

TEST_P(Replacement, TakesThePlaceOfTheOldFileOnlyAtClose) {
  const std::string name = dir_.Write("save", "the old content, longer than the new");
  ASSERT_EQ(Disk().Open(name, OpenMode::kReplace, file_), 0);
  // The new content is staged where no name shows it, or in a temporary file beside the old.
  const Strings staged = dir_.Entries();
  if (GetParam() == Staging::kUnnamed) {
    EXPECT_EQ(staged, Strings{"save"});
  } else {
    // Stops the test here if the count is wrong, since both entries are indexed below. The order
    // relies on sorted entries, where '.' comes before 's'.
    ASSERT_EQ(staged.size(), 2u);
    EXPECT_TRUE(staged[0].starts_with(".save.")) << staged[0];
    EXPECT_EQ(staged[1], "save");
  }
  EXPECT_EQ(WriteText(*file_, "new"), 0);
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  // Size and Position speak of the new content, counting bytes already accepted, while the name
  // still shows the old file until Close.
  EXPECT_EQ(file_->Size(size), 0);
  EXPECT_EQ(file_->Position(position), 0);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(dir_.Read("save"), "the old content, longer than the new");
  EXPECT_EQ(file_->Close(), 0);
  EXPECT_EQ(dir_.Read("save"), "new");
  EXPECT_EQ(dir_.Entries(), Strings{"save"});
}

TEST_P(Replacement, DroppedWithoutCloseLeavesTheOldFile) {
  const std::string name = dir_.Write("save", "old");
  ASSERT_EQ(Disk().Open(name, OpenMode::kReplace, file_), 0);
  EXPECT_EQ(WriteText(*file_, Pattern(10000)), 0);
  // Destroying the file without Close gives up the save, and a named temporary file has to go with
  // it.
  file_.reset();
  EXPECT_EQ(dir_.Read("save"), "old");
  EXPECT_EQ(dir_.Entries(), Strings{"save"});
}

TEST_P(Replacement, WrittenInSmallPiecesKeepsEveryByte) {
  const std::string content = Pattern(10000);
  const std::string name = dir_.Write("save", "old");
  ASSERT_EQ(Disk().Open(name, OpenMode::kReplace, file_), 0);
  // Steps of 7 do not fit evenly into 4096, so pieces cross any buffer edge of that size. 10000 is
  // 1428 * 7 + 4, and substr shortens the last piece to 4 bytes.
  for (std::size_t at = 0; at < content.size(); at += 7) {
    ASSERT_EQ(WriteText(*file_, std::string_view(content).substr(at, 7)), 0);
  }
  std::uint64_t size = 0;
  EXPECT_EQ(file_->Size(size), 0);
  EXPECT_EQ(size, content.size());
  EXPECT_EQ(file_->Close(), 0);
  EXPECT_EQ(dir_.Read("save"), content);
}

TEST_P(Replacement, KeepsThePermissionsAndANewFileGetsTheUsualOnes) {
  // With the set-user-ID, set-group-ID and sticky bits too.
  for (mode_t mode : {0640, 0755, 0600, 0604, 04755, 02750, 01644, 07777}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    const std::string name = dir_.Write("save", "old");
    ASSERT_EQ(chmod(name.c_str(), mode), 0);
    // Nothing is written before Close, so the permissions must carry over even when the new
    // content is empty.
    ASSERT_EQ(Disk().Open(name, OpenMode::kReplace, file_), 0);
    EXPECT_EQ(file_->Close(), 0);
    EXPECT_EQ(PermissionsOf(name), mode);
  }
  const std::string fresh = dir_.Path("fresh");
  ASSERT_EQ(Disk().Open(fresh, OpenMode::kReplace, file_), 0);
  EXPECT_EQ(WriteText(*file_, "new"), 0);
  EXPECT_EQ(file_->Close(), 0);
  EXPECT_EQ(dir_.Read("fresh"), "new");
  // No old file exists to copy from, so the umask decides as for any new file: 022 gives 0644.
  EXPECT_EQ(PermissionsOf(fresh), 0666 & ~CurrentUmask());
}

TEST_P(Replacement, ByRootKeepsTheOwner) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can save a file for another user";
  }
  const std::string name = dir_.Write("save", "old");
  ASSERT_EQ(chown(name.c_str(), kNobody, kNobody), 0);
  // Set after the owner: a change of owner clears the set-id bits.
  ASSERT_EQ(chmod(name.c_str(), 06750), 0);
  ASSERT_EQ(Disk().Open(name, OpenMode::kReplace, file_), 0);
  EXPECT_EQ(file_->Close(), 0);
  EXPECT_EQ(StatOf(name).st_uid, kNobody);
  EXPECT_EQ(StatOf(name).st_gid, kNobody);
  // The set-id bits survive only if the replacement also receives its mode after its owner.
  EXPECT_EQ(PermissionsOf(name), 06750u);
}

TEST_P(Replacement, ThroughLinksReplacesTheFileTheyName) {
  ASSERT_EQ(mkdir(dir_.Path("sub").c_str(), 0755), 0);
  const std::string target = dir_.Write("sub/target", "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // A relative link, reached through an absolute one.
  ASSERT_EQ(symlink("sub/target", dir_.Path("near").c_str()), 0);
  // "far" leads to "near", whose text "sub/target" counts from the directory that holds the link,
  // not from the current directory. The save must resolve both steps, then stage and replace
  // inside "sub".
  ASSERT_EQ(symlink(dir_.Path("near").c_str(), dir_.Path("far").c_str()), 0);
  ASSERT_EQ(Disk().Open(dir_.Path("far"), OpenMode::kReplace, file_), 0);
  EXPECT_EQ(WriteText(*file_, "new"), 0);
  EXPECT_EQ(file_->Close(), 0);
  EXPECT_EQ(dir_.Read("sub/target"), "new");
  // The mode comes from the file at the end of the chain, not from the links.
  EXPECT_EQ(PermissionsOf(target), 0640);
  EXPECT_TRUE(IsLink(dir_.Path("near")));
  EXPECT_TRUE(IsLink(dir_.Path("far")));
  EXPECT_EQ(dir_.Entries(), (Strings{"far", "near", "sub"}));
  EXPECT_EQ(dir_.Entries("sub"), Strings{"target"});
}

TEST_P(Replacement, ThroughADanglingLinkCreatesItsFile) {
  // The link's directory exists and only "made" does not, so the save creates it there and leaves
  // the link a link.
  ASSERT_EQ(symlink("made", dir_.Path("link").c_str()), 0);
  ASSERT_EQ(Disk().Open(dir_.Path("link"), OpenMode::kReplace, file_), 0);
  EXPECT_EQ(WriteText(*file_, "new"), 0);
  EXPECT_EQ(file_->Close(), 0);
  EXPECT_EQ(dir_.Read("made"), "new");
  EXPECT_TRUE(IsLink(dir_.Path("link")));
}

// A file size limit makes the disk fill up for real, at a flush during the writes or at Close.
TEST_P(Replacement, ThatCannotBeWrittenOutFailsAndLeavesTheOldFile) {
  const std::string name = dir_.Write("save", "old");
  for (std::size_t total : {2000, 9000}) {
    SCOPED_TRACE(testing::Message() << total << " bytes");
    const auto results = InChild([&]() -> std::optional<std::vector<int>> {
      // Lowers the hard limit as well, which an ordinary process cannot undo; the child's end
      // takes care of that. SIGXFSZ must be ignored because by default it kills the process,
      // whereas an ignored one lets the write fail with an error.
      const rlimit limit{1000, 1000};
      if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return std::nullopt;
      }
      DiskFileService& disk = Disk();
      std::unique_ptr<OpenFile> file;
      // A failed open sends back one number, which can never equal the three expected below.
      if (const int error = disk.Open(name, OpenMode::kReplace, file); error != 0) {
        return std::vector<int>{error};
      }
      // The first error, whether every operation after it failed too, and whether the failed
      // Close left nothing beside the old file.
      int first = 0;
      bool sticks = true;
      const std::string piece(100, 'n');
      for (std::size_t written = 0; written < total; written += piece.size()) {
        const int error = WriteText(*file, piece);
        // Tests `first` before this round's error is stored, so the first failure itself is not
        // judged here, only the operations after it. Once one write has failed, each later write
        // and Close must answer kDiskWriteError too.
        sticks = sticks && (first == 0 || error == platform::kDiskWriteError);
        first = first ? first : error;
      }
      const int closed = file->Close();
      sticks = sticks && (first == 0 || closed == platform::kDiskWriteError);
      first = first ? first : closed;
      // The directory is read while `file` still exists, so it is Close that must have cleaned up,
      // not the destructor.
      return std::vector<int>{first, sticks, dir_.Entries() == Strings{"save"}};
    });
    if (!results) {
      GTEST_SKIP() << "cannot limit the file size in a child process";
    }
    EXPECT_EQ(*results, (std::vector<int>{platform::kDiskWriteError, true, true}));
    EXPECT_EQ(dir_.Read("save"), "old");
    EXPECT_EQ(dir_.Entries(), Strings{"save"});
  }
}

TEST_F(DiskFileServiceTest, DeviceIsWrittenDirectly) {
  // Recorded so that the end of the test can tell whether the name still stands for the same
  // device. Replacing it by renaming a file over it would leave a regular file there.
  const struct stat before = StatOf("/dev/full");
  if (!S_ISCHR(before.st_mode)) {
    GTEST_SKIP() << "no /dev/full";
  }
  ASSERT_EQ(disk_.Open("/dev/full", OpenMode::kReplace, file_), 0);
  // /dev/full refuses every write for lack of space, and the error arrives at the write itself, so
  // nothing was held back for later. Close then has nothing left to report and answers 0, unlike a
  // failed staged replacement.
  EXPECT_EQ(WriteText(*file_, "x"), platform::kDiskWriteError);
  EXPECT_EQ(file_->Close(), 0);
  const struct stat after = StatOf("/dev/full");
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
}

// Names that are no file of records: refused with 5 at once in every mode, a FIFO without
// waiting for its other end. A character device is a file.
TEST_F(DiskFileServiceTest, WhatIsNoRegularFileOrDeviceIsRefusedWith5AtOnce) {
  ASSERT_EQ(mkdir(dir_.Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir_.Path("fifo").c_str(), 0666), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir_.Path("socket");
  // Strictly less leaves room for the ending zero, which copy() does not add; it comes from the
  // zeroed `address`.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding is what creates the socket's name in the directory.
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    std::string name;
    OpenMode mode;
    int error;
  };
  std::vector<Case> cases;
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite, OpenMode::kReplace}) {
    cases.push_back({dir_.Path("folder"), mode, platform::kAccessDenied});
    cases.push_back({dir_.Path("fifo"), mode, platform::kAccessDenied});
    cases.push_back({socketPath, mode, platform::kAccessDenied});
  }
  cases.push_back({"/dev/null", OpenMode::kRead, platform::kNoError});
  cases.push_back({"/dev/null", OpenMode::kReadWrite, platform::kNoError});
  // A FIFO that blocked the open would hang the child, which is then ended as a failure.
  const auto results = InChild(
      [&]() -> std::optional<std::vector<int>> {
        DiskFileService disk;
        std::vector<int> errors;
        for (const Case& c : cases) {
          std::unique_ptr<OpenFile> file;
          errors.push_back(disk.Open(c.name, c.mode, file));
        }
        return errors;
      },
      10);
  // Closing the socket does not remove its name, so "socket" is still expected among the entries
  // below.
  close(sock);
  // No result is a failure here, not a reason to skip, because a blocked open ends that way.
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].name << " for " << ModeName(cases[i].mode));
    EXPECT_EQ((*results)[i], cases[i].error);
  }
  EXPECT_EQ(dir_.Entries(), (Strings{"fifo", "folder", "socket"}));
}

// A save killed before it is complete leaves the old file, or none, and nothing beside it.
TEST_F(DiskFileServiceTest, AReplacementKilledBeforeCloseLeavesNoFileBehind) {
  dir_.Write("save", "old");
  // One pass has an old file to keep; the other has none, and "fresh" must not appear at all.
  for (const char* name : {"save", "fresh"}) {
    SCOPED_TRACE(name);
    const std::string path = dir_.Path(name);
    InChild([&]() -> std::optional<std::vector<int>> {
      // The plain service stages in an unnamed file, which the system discards when the process
      // ends. A named temporary file would outlive the process, since no destructor runs to remove
      // it.
      DiskFileService disk;
      std::unique_ptr<OpenFile> file;
      if (disk.Open(path, OpenMode::kReplace, file) != 0 || WriteText(*file, "new") != 0) {
        return std::vector<int>{};
      }
      // As a kill would: nothing is closed, removed or unwound.
      _exit(0);
    });
    EXPECT_EQ(dir_.Entries(), Strings{"save"});
    EXPECT_EQ(dir_.Read("save"), "old");
  }
}

// What killed saves left beside a file (of the temporary files' naming pattern) goes before the
// file is next replaced; anything else stays.
TEST_F(DiskFileServiceTest, StaleTemporaryFilesOfTheTargetAreRemovedBeforeItIsReplaced) {
  const std::string name = dir_.Write("save", "old");
  // The pattern is a dot, the target's name, another dot and exactly six letters or digits.
  for (const char* stale : {".save.Ab12Cd", ".save.zzzzzz", ".save.000000"}) {
    dir_.Write(stale, "left by a kill");
  }
  // Each name misses the pattern in one way: another target, five characters, seven characters, a
  // dash among the six, no leading dot, and an extra character at the end.
  const Strings kept = {".other.Ab12Cd", ".save.Ab12C", ".save.Ab12Cde",
                        ".save.Ab-2Cd",  "save.Ab12Cd", ".save.Ab12Cd~"};
  for (const std::string& other : kept) {
    dir_.Write(other, "not ours");
  }
  // This directory and the link after it do fit the pattern, but only regular files may be
  // removed.
  ASSERT_EQ(mkdir(dir_.Path(".save.Dir123").c_str(), 0755), 0);
  ASSERT_EQ(symlink("save", dir_.Path(".save.Link12").c_str()), 0);
  ASSERT_EQ(disk_.Open(name, OpenMode::kReplace, file_), 0);
  EXPECT_EQ(WriteText(*file_, "new"), 0);
  EXPECT_EQ(file_->Close(), 0);
  Strings expected = kept;
  expected.insert(expected.end(), {".save.Dir123", ".save.Link12", "save"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir_.Entries(), expected);
  EXPECT_EQ(dir_.Read("save"), "new");
}

// In a directory that takes no new names a save goes over the old bytes: until Close the file
// keeps its old content, then holds exactly the new one, longer or shorter.
TEST_P(Replacement, InPlaceNeverLeavesTheFileEmptyOrWithAnOldTail) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to become another user";
  }
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir_.Path("locked").c_str(), 0755), 0);
  const std::string name = dir_.Write("locked/file", "the old content");
  ASSERT_EQ(chown(name.c_str(), kNobody, kNobody), 0);
  // With no write permission here the service can neither create a temporary file beside the
  // target nor rename one over it. The file's owner can still write to the file itself.
  ASSERT_EQ(chmod(dir_.Path("locked").c_str(), 0555), 0);
  // Each save starts from the one before: the same length of 15 bytes, then shorter, much longer,
  // and shorter again. An old tail would show in the second and fourth.
  const Strings contents = {"the NEW content", "short", std::string(10000, 'x'), "the end"};
  const auto results = InChild([&]() -> std::optional<std::vector<int>> {
    if (!BecomeNobody()) {
      return std::nullopt;
    }
    DiskFileService& disk = Disk();
    std::vector<int> answers;
    std::string before = "the old content";
    for (const std::string& content : contents) {
      std::unique_ptr<OpenFile> file;
      const int opened = disk.Open(name, OpenMode::kReplace, file);
      answers.push_back(opened);
      // A failed open adds one answer instead of five, so the result can no longer match what is
      // expected.
      if (opened != 0) {
        continue;
      }
      answers.push_back(WriteText(*file, content));
      // The write has already been accepted, yet the name must still show the previous content,
      // even for the 10000 bytes. The new bytes therefore have to wait somewhere else until Close.
      answers.push_back(dir_.Read("locked/file") == before);
      answers.push_back(file->Close());
      answers.push_back(dir_.Read("locked/file") == content);
      before = content;
    }
    return answers;
  });
  if (!results) {
    GTEST_SKIP() << "cannot become user " << kNobody;
  }
  std::vector<int> expected;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    // The five answers for each content are open, write, old content still there, Close, and new
    // content exactly in place.
    expected.insert(expected.end(), {0, 0, true, 0, true});
  }
  EXPECT_EQ(*results, expected);
  EXPECT_EQ(dir_.Entries("locked"), Strings{"file"});
}

}  // namespace
