/*
 * Runs small program bodies through RunProgram and checks the status it returns and the text left
 * on the error stream. A normal return or a halt leaves that stream empty, while a run-time error
 * or an escaping bad_alloc adds one line with the code and the place.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <new>

#include "support/test_platform.h"

namespace platform {
namespace {

TEST(RunProgram, AnswersTheStatusOfEveryWayOfEnding) {
  struct Case {
    const char* what;
    int (*body)(Platform&);
    int status;
    const char* errorLine;
  };
  const Case cases[] = {
      {"returns", [](Platform&) { return 0; }, 0, ""},
      {"returns 2", [](Platform&) { return 2; }, 2, ""},
      {"halts", [](Platform& p) -> int { p.Halt(1); }, 1, ""},
      {"stops with a run-time error", [](Platform& p) -> int { p.RuntimeError(101, "Save"); }, 101,
       "Runtime error 101 at Save.\n"},
      {"runs out of memory", [](Platform&) -> int { throw std::bad_alloc(); }, 203,
       "Runtime error 203 at memory allocation.\n"},
  };
  for (const Case& c : cases) {
    testing_support::TestPlatform t;
    EXPECT_EQ(RunProgram(t.platform, [&] { return c.body(t.platform); }), c.status) << c.what;
    EXPECT_EQ(t.text.err.str(), c.errorLine) << c.what;
    EXPECT_EQ(t.text.out.str(), "") << c.what;
  }
}

TEST(RunProgram, OutOfMemoryInGraphicsModeIsReportedOnTheScreenToo) {
  testing_support::TestPlatform t;
  const int status = RunProgram(t.platform, [&]() -> int {
    t.platform.graphics.InitGraph();
    throw std::bad_alloc();
  });
  EXPECT_EQ(status, 203);
  const auto& pixels = t.platform.graphics.Frame().pixels;
  // Looks for at least one pixel of value 15 among the first 8 * 640 = 5120, which shows that
  // something was drawn without fixing the shape of the message.
  EXPECT_GT(std::count(pixels.begin(), pixels.begin() + 8 * 640, 15), 0);
}

}  // namespace
}  // namespace platform
