// Both editors on a document that is there but may not be read, with the disk's own
// permissions: the user's file is never taken for a missing one and made anew.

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

TEST(UnreadableDocument, StopsWithError5BeforeAnyOfferAndKeepsTheFile) {
  struct Case {
    const char* program;
    const char* name;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"picedit", "stone.pic", std::string(235, '\x07')},
      {"tuneedit", "song.tune", std::string("\x40\x01\x20\x80\x02\x10", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    testing_support::TempDir dir;
    const std::string path = dir.Write(c.name, c.content);
    // "y" answers the offer to make the file, should one come.
    const std::string keys = dir.Write("keys.txt", "key y\nkey esc\n");
    // Writable, not readable. Root reads it anyway, so the editor runs as another user then.
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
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
      return std::vector<int>{status, out.str().empty(),
                              err.str() == "Runtime error 5 at FileExists.\n"};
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
