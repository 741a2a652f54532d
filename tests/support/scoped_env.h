#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

extern char** environ;

namespace testing_support {

// Sets an environment variable, or takes it away for nullptr, for the guard's life; then puts
// back the value it had, or its absence. Guards of one variable must end in reverse order.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Fails a test that leaves the environment other than it found it; for tests that change it
// in their own process. Install once, e.g. from a static initializer:
//   UnitTest::GetInstance()->listeners().Append(new EnvironmentKept);
class EnvironmentKept : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { before_ = Now(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::set<std::string> after = Now();
    std::string changes;
    for (const std::string& e : before_) {
      if (!after.contains(e)) {
        changes += " -" + e;
      }
    }
    for (const std::string& e : after) {
      if (!before_.contains(e)) {
        changes += " +" + e;
      }
    }
    EXPECT_EQ(changes, "") << "the test left the environment changed";
  }

 private:
  static std::set<std::string> Now() {
    std::set<std::string> all;
    for (char** e = environ; *e != nullptr; ++e) {
      all.insert(*e);
    }
    return all;
  }

  std::set<std::string> before_;
};

}  // namespace testing_support
