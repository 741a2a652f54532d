// The tune editor run by the headless runner, in a directory of its own: its screen, its
// speaker log and the keys of a script.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/runner.h"
#include "support/screen_pixels.h"
#include "tuneedit_rig.h"

namespace tuneedit::rig {
namespace {

const std::vector<platform::headless::Program> kPrograms = {{"tuneedit", RunTuneedit}};

class TuneeditRunner : public ::testing::Test {
 protected:
  int Run(const std::string& script) {
    const std::vector<std::string> args = {
        "--keys",    aside_.Write("keys.txt", script), "--screen", aside_.Path("screen.png"),
        "--speaker", aside_.Path("speaker.log"),       "tuneedit", kFileName};
    std::filesystem::remove(aside_.Path("screen.png"));
    std::filesystem::remove(aside_.Path("speaker.log"));
    out_.str("");
    err_.str("");
    return platform::headless::RunHeadless(args, kPrograms, out_, err_);
  }

  // The last screen as a framebuffer; all black when there is none.
  Framebuffer Screen() const {
    return testing_support::ScreenOfPng(aside_.Path("screen.png")).value_or(Framebuffer{});
  }

  // The speaker log as (ms, Hz), the times counted from the first change.
  std::vector<std::pair<long, long>> SpeakerLog() const {
    std::istringstream in(aside_.Read("speaker.log"));
    std::vector<std::pair<long, long>> log;
    long ms = 0;
    long hz = 0;
    while (in >> ms >> hz) {
      log.emplace_back(ms, hz);
    }
    const long start = log.empty() ? 0 : log.front().first;
    for (auto& change : log) {
      change.first -= start;
    }
    return log;
  }

  testing_support::TempDir work_;
  testing_support::CurrentDirectory here_{work_.path()};
  testing_support::TempDir aside_;  // the key script, the screen and the speaker log
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(TuneeditRunner, ANewFileIsMadeAndShownAsOneStroke) {
  ASSERT_EQ(Run("key y esc\n"), 0) << err_.str();
  EXPECT_EQ(out_.str(), Offer());
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(work_.Entries(), std::vector<std::string>{kFileName});
  EXPECT_EQ(work_.Read(kFileName), kNewTuneBytes);
  EXPECT_TRUE(SameScreen(Screen(), Draw(NewTuneView())));

  // Made before the editor waits for its first key.
  std::filesystem::remove(work_.Path(kFileName));
  EXPECT_EQ(Run("key y\n"), 125);
  EXPECT_EQ(work_.Read(kFileName), kNewTuneBytes);
}

TEST_F(TuneeditRunner, PPlaysEachNoteAtItsTimeAndSwitchesTheSpeakerOffAtTheEnd) {
  work_.Write(kFileName, FileBytes({{523, 10}, {659, 0}, {784, 7}, {1047, 25}}));
  ASSERT_EQ(Run("key p\nsync\nkey P esc\n"), 0) << err_.str();
  const std::vector<std::pair<long, long>> log = SpeakerLog();
  ASSERT_EQ(log.size(), 10u) << aside_.Read("speaker.log");
  const std::vector<std::pair<long, long>> once = {
      {0, 523}, {10, 659}, {10, 784}, {17, 1047}, {42, 0}};
  const long second = log[5].first;
  EXPECT_GE(second, 42);
  for (std::size_t i = 0; i < once.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i], once[i]);
    EXPECT_EQ(log[i + 5], std::make_pair(second + once[i].first, once[i].second));
  }
  EXPECT_EQ(work_.Read(kFileName), FileBytes({{523, 10}, {659, 0}, {784, 7}, {1047, 25}}));
}

TEST_F(TuneeditRunner, ExtendedKeysOutsideTheTableActByTheirSecondCode) {
  work_.Write(kFileName, FileBytes({{2500, 5}, {1000, 6}}));
  // Down, play, nothing, save, and leave with nothing to ask.
  ASSERT_EQ(Run("key ext 15 ext 112 ext 59 ext 115 esc\n"), 0) << err_.str();
  EXPECT_EQ(work_.Read(kFileName), FileBytes({{2490, 5}, {1000, 6}}));
  const std::vector<std::pair<long, long>> log = SpeakerLog();
  const std::vector<std::pair<long, long>> played = {{0, 2490}, {5, 1000}, {11, 0}};
  EXPECT_EQ(log, played);
}

TEST_F(TuneeditRunner, AFileOfMoreThan200NotesIsRefusedWithAMessage) {
  const std::string file = FileBytes(ManyNotes(201));
  work_.Write(kFileName, file);
  EXPECT_EQ(Run("key esc\n"), 1);
  EXPECT_NE(out_.str().find("200"), std::string::npos) << out_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(work_.Read(kFileName), file);

  work_.Write(kFileName, FileBytes(ManyNotes(200)));
  EXPECT_EQ(Run("key esc\n"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace tuneedit::rig
