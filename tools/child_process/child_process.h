#pragma once

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Starting programs in child processes, for the tests, the benchmarks and the soak.
namespace child_process {

// Who a child runs as: our own user, or another one it becomes before anything else.
struct Identity {
  bool change = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// The exit statuses of a child that never got to what it was to run, as a shell gives them.
inline constexpr int kCannotSetUp = 126;  // it could not become its user or enter its directory
inline constexpr int kCannotExec = 127;   // its streams could not be wired, or the program run

// A program, or a function, run in a child process, with pipes to its standard input and from
// its standard output when asked. It is killed, if still running, when this is destroyed.
class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> environment;  // NAME=VALUE added to ours
    std::vector<std::string> unset;        // NAMEs taken out of ours
    bool pipeInput = false;                // else /dev/null
    bool pipeOutput = false;               // else ours, or /dev/null with discardOutput
    bool discardOutput = false;
    int extraOutputFd = -1;          // a descriptor number in the child wired to a pipe
    std::string errorFile;           // standard error into this file, else ours
    bool truncateErrorFile = false;  // the file starts empty; else what it gets is appended
    std::string directory;           // where it runs, else where we are
    Identity as;
  };

  // Runs the program argv[0], looked for on $PATH when its name has no slash, with the
  // arguments after it.
  ChildProcess(const std::vector<std::string>& argv, const Options& options);
  // Runs `body` in a copy of this process; what it answers is the child's exit status. Only
  // the environment options do not apply.
  ChildProcess(const std::function<int()>& body, const Options& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Whether it got to run what it was given; if not, Problem() says why.
  bool Started() const { return started_; }
  const std::string& Problem() const { return problem_; }
  // The exit status of a child that was made but did not get to run its program or function
  // (kCannotSetUp or kCannotExec); nullopt when it started, or when no child was made.
  std::optional<int> FailedStatus() const { return failedStatus_; }

  // The process id while it runs (or until it is waited for), else -1.
  pid_t Pid() const { return pid_; }
  void Write(const std::string& bytes);
  void CloseInput();
  // Reads one line of standard output (or the extra descriptor); nullopt at its end or after
  // `timeoutMs` without a whole line.
  std::optional<std::string> ReadLine(int timeoutMs);
  std::optional<std::string> ReadExtraLine(int timeoutMs);

  // Waits for the end; the exit status (128 + the signal when a signal ended it), or nullopt
  // when it was still running after `timeoutMs` (the destructor then kills it).
  std::optional<int> Wait(int timeoutMs);
  // Waits for the end however long it takes; the status as Wait gives it. Throws
  // std::runtime_error when the child cannot be waited for (or was never started).
  int WaitForEnd();
  // Sends SIGKILL `delay` after the start, sleeping until then; nothing once it was waited for.
  void KillAfter(std::chrono::nanoseconds delay);
  // The signal that ended it; 0 when it exited by itself or has not ended.
  int EndingSignal() const { return endingSignal_; }
  // From just before it was started until it was waited for (or until now).
  std::chrono::nanoseconds Lifetime() const;

 private:
  ChildProcess(const std::vector<std::string>* argv, const std::function<int()>* body,
               const Options& options);
  void Reaped(int waitStatus);
  static std::optional<std::string> ReadLineFrom(int fd, std::string& pending, int timeoutMs);

  bool started_ = false;
  std::string problem_;
  std::optional<int> failedStatus_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int extra_ = -1;
  std::string outputPending_;
  std::string extraPending_;
  int status_ = -1;
  int endingSignal_ = 0;
  timespec startedAt_{};  // on CLOCK_MONOTONIC, as the kill's moment is
  std::optional<timespec> endedAt_;
};

// Runs a program to its end and answers its exit status; -1 when it could not run.
int RunToEnd(const std::vector<std::string>& argv, int timeoutMs = 20000);

}  // namespace child_process
