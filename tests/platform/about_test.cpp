/*
 * Checks that a help or version option is answered when it is the first argument, and that other
 * command lines are passed by with no output.
 */
#include "platform/about.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::optional<int> Answer(std::vector<std::string> args, std::ostream& out) {
  // The program name goes in before the pointers are taken, since inserting moves the strings. The
  // closing null pointer added below is not part of the count.
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  return platform::AnswerHelpOrVersion(static_cast<int>(args.size()), argv.data(), "prog", "HELP\n",
                                       out);
}

TEST(About, AnswersHelpAndVersionAsTheFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::string version = "prog " + std::string(platform::Version()) + "\n";
  for (const Case& c : std::vector<Case>{{{"--help"}, "HELP\n"},
                                         {{"--version"}, version},
                                         {{"--help", "FILE"}, "HELP\n"},
                                         {{"--version", "--help"}, version}}) {
    std::ostringstream out;
    EXPECT_EQ(Answer(c.args, out), 0) << c.args[0];
    EXPECT_EQ(out.str(), c.said) << c.args[0];
  }
}

TEST(About, LeavesEveryOtherCommandLineToTheProgram) {
  // No value is different from status 0: it tells the program to carry on. An option in second
  // place, as after --record, is not answered, nor is one that merely begins with --help.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"FILE"}, {"--record", "--help"}, {"-h"}, {"--helpful"}, {""}}) {
    std::ostringstream out;
    EXPECT_EQ(Answer(args, out), std::nullopt) << (args.empty() ? "(none)" : args.back());
    EXPECT_EQ(out.str(), "");
  }
}

TEST(About, AnOutputThatCannotTakeTheAnswerIsStatusOne) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  EXPECT_EQ(Answer({"--version"}, out), 1);
}

}  // namespace
