// Both editors on a document the user may not read or may not write, with the disk's own
// permissions: a file that is there is never taken for a missing one and made anew, and one
// that may only be read is not opened for loading (files of records open for writing too).

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editors/picedit/picture_editor.h"
#include "editors/tuneedit/tune_editor.h"
#include "platform/headless/runner.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace {

using testing_support::BecomeNobody;
using testing_support::InChild;
using testing_support::kNobody;

const std::vector<platform::headless::Program> kPrograms = {
    {"picedit", picedit::RunPicedit},
    {"tuneedit", tuneedit::RunTuneedit},
};

TEST(DocumentPermissions, ADocumentThatCannotBeReadOrWrittenStopsWithError5AndIsKept) {
  struct Case {
    const char* program;
    const char* name;
    std::string content;
    mode_t mode;
    const char* report;  // the run-time error stop's line
  };
  const std::string picture(235, '\x07');
  const std::string tune("\x40\x01\x20\x80\x02\x10", 6);
  const std::vector<Case> cases = {
      // Writable, not readable: no existence, and no offer to make it.
      {"picedit", "stone.pic", picture, 0200, "Runtime error 5 at FileExists.\n"},
      {"tuneedit", "song.tune", tune, 0200, "Runtime error 5 at FileExists.\n"},
      // Readable, not writable: it exists, and the load's read-write open is refused.
      {"picedit", "stone.pic", picture, 0444, "Runtime error 5 at LoadPictureFile.\n"},
      {"tuneedit", "song.tune", tune, 0444, "Runtime error 5 at LoadTune.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.program << " on a file of mode " << std::oct << c.mode);
    testing_support::TempDir dir;
    const std::string path = dir.Write(c.name, c.content);
    // "y" answers the offer to make the file, should one come.
    const std::string keys = dir.Write("keys.txt", "key y\nkey esc\n");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    // Root reads and writes past the mode bits, so the editor runs as another user then.
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    const auto results = InChild([&]() -> std::optional<std::vector<int>> {
      if ((root && !BecomeNobody()) || chdir(dir.path().c_str()) != 0) {
        return std::nullopt;
      }
      std::ostringstream out;
      std::ostringstream err;
      const int status = platform::headless::RunHeadless(
          std::vector<std::string>{"--keys", keys, c.program, c.name}, kPrograms, out, err);
      return std::vector<int>{status, out.str().empty(), err.str() == c.report};
    });
    if (!results) {
      GTEST_SKIP() << "cannot become user " << kNobody;
    }
    EXPECT_EQ(*results, (std::vector<int>{5, true, true}));
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(dir.Read(c.name), c.content);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"keys.txt", c.name}));
  }
}

}  // namespace
