#include "child_process/child_process.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "support/in_child.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using child_process::ChildProcess;
using testing_support::TempDir;

// A child that cannot get to its program says why, and is reaped with the status a shell gives
// for that; one that was never made has no status.
TEST(ChildProcess, AChildThatDoesNotGetToItsProgramSaysWhy) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.Path("private").c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    ChildProcess::Options options;
    std::optional<int> status;
    std::string problem;
    bool asRootOnly = false;
  };
  ChildProcess::Options missingDirectory;
  missingDirectory.directory = dir.Path("nowhere");
  ChildProcess::Options errorNowhere;
  errorNowhere.errorFile = dir.Path("nowhere/err");
  ChildProcess::Options nobodyInPrivate;
  nobodyInPrivate.as = {true, testing_support::kNobody, testing_support::kNobody};
  nobodyInPrivate.directory = dir.Path("private");
  const std::vector<Case> cases = {
      {"a missing program",
       {dir.Path("absent")},
       {},
       child_process::kCannotExec,
       "cannot run " + dir.Path("absent") + ": No such file or directory"},
      {"a name on no directory of the path",
       {"tolvo-test-absent-program"},
       {},
       child_process::kCannotExec,
       "cannot run tolvo-test-absent-program: No such file or directory"},
      {"a file that is no program",
       {dir.Write("text", "no program")},
       {},
       child_process::kCannotExec,
       "cannot run " + dir.Path("text") + ": Permission denied"},
      {"a missing directory",
       {"true"},
       missingDirectory,
       child_process::kCannotSetUp,
       "cannot enter " + dir.Path("nowhere") + ": No such file or directory"},
      {"an error file that cannot be made",
       {"true"},
       errorNowhere,
       std::nullopt,
       "cannot open " + dir.Path("nowhere/err") + ": No such file or directory"},
      // The directory is entered as the user the child has become.
      {"a directory closed to its user",
       {"true"},
       nobodyInPrivate,
       child_process::kCannotSetUp,
       "cannot enter " + dir.Path("private") + ": Permission denied",
       true},
  };
  // Programs are looked for only where everyone may look: a directory of the caller's path
  // that we may not search (root's own, to another user) would make a missing name's answer
  // "Permission denied".
  const testing_support::ScopedEnv path("PATH", "/usr/bin:/bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asRootOnly && geteuid() != 0) {
      continue;
    }
    ChildProcess child(c.argv, c.options);
    EXPECT_FALSE(child.Started());
    EXPECT_EQ(child.Pid(), -1);
    EXPECT_EQ(child.FailedStatus(), c.status);
    EXPECT_EQ(child.Problem(), c.problem);
    EXPECT_EQ(child.Wait(1000), std::nullopt);
  }
}

// The streams go where they are asked to: standard output to a pipe or nowhere, standard error
// to a file that starts empty or is added to, another descriptor to a pipe of its own.
TEST(ChildProcess, WiresTheStreamsItIsAskedTo) {
  TempDir dir;
  const std::string script = "read line; echo \"out $line\"; echo err >&2; echo extra >&3; exit 3";
  for (bool truncate : {false, true}) {
    SCOPED_TRACE(truncate ? "error file emptied" : "error file added to");
    const std::string errors = dir.Write("err", "before\n");
    ChildProcess::Options options;
    options.pipeInput = true;
    options.pipeOutput = true;
    options.extraOutputFd = 3;
    options.errorFile = errors;
    options.truncateErrorFile = truncate;
    ChildProcess child({"sh", "-c", script}, options);
    ASSERT_TRUE(child.Started()) << child.Problem();
    child.Write("in\n");
    child.CloseInput();
    EXPECT_EQ(child.ReadLine(10000), "out in");
    EXPECT_EQ(child.ReadLine(10000), std::nullopt);
    EXPECT_EQ(child.ReadExtraLine(10000), "extra");
    EXPECT_EQ(child.Wait(10000), 3);
    EXPECT_EQ(child.EndingSignal(), 0);
    EXPECT_EQ(dir.Read("err"), truncate ? "err\n" : "before\nerr\n");
  }
  // Unless told otherwise standard input is /dev/null; with discardOutput standard output too.
  ChildProcess::Options quiet;
  quiet.discardOutput = true;
  quiet.errorFile = dir.Path("quiet");
  ChildProcess child({"sh", "-c",
                      "i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); echo $i $o >&2; "
                      "echo gone"},
                     quiet);
  EXPECT_EQ(child.WaitForEnd(), 0);
  EXPECT_EQ(dir.Read("quiet"), "/dev/null /dev/null\n");
}

// A function runs in a copy of this process, in the directory and as the user it is given; what
// it answers is the status. A kill after a delay ends it with that signal, not before.
TEST(ChildProcess, RunsAFunctionAndKillsAfterADelay) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ChildProcess::Options options;
  options.directory = dir.path();
  if (geteuid() == 0) {
    options.as = {true, testing_support::kNobody, testing_support::kNobody};
  }
  const uid_t user = geteuid() == 0 ? testing_support::kNobody : geteuid();
  ChildProcess answering(
      [&] {
        char here[PATH_MAX];
        const bool placed = getcwd(here, sizeof here) != nullptr && here == dir.path();
        return placed && getuid() == user && geteuid() == user ? 42 : 1;
      },
      options);
  ASSERT_TRUE(answering.Started()) << answering.Problem();
  EXPECT_EQ(answering.WaitForEnd(), 42);

  ChildProcess sleeping(
      [] {
        pause();
        return 0;
      },
      {});
  ASSERT_TRUE(sleeping.Started()) << sleeping.Problem();
  sleeping.KillAfter(std::chrono::milliseconds(50));
  EXPECT_EQ(sleeping.WaitForEnd(), 128 + SIGKILL);
  EXPECT_EQ(sleeping.EndingSignal(), SIGKILL);
  EXPECT_GE(sleeping.Lifetime(), std::chrono::milliseconds(50));
  EXPECT_EQ(sleeping.Pid(), -1);
}

}  // namespace
