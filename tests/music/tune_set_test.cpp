/*
 * Checks the path of a tune from its file to the speaker: loading nine files into slots 1 to 9,
 * drawing a slot at random and playing its notes. The speaker, the random source and the sound
 * switch are handed to TuneSet from outside, so the tests script the draws and read back a log of
 * what sounded. The set remembers the last tune played, which decides whether a draw counts or is
 * repeated. Loading goes through a TestPlatform, whose Run gives the status when a file stops it.
 */
#include "music/tune_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "music/note.h"
#include "platform/headless/machine.h"
#include "support/fake_clock.h"
#include "support/memory_files.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"
#include "tune_bytes.h"

namespace {

using music::Note;
using music::TuneSet;
using music::fixtures::FileBytes;
using testing_support::CurrentDirectory;
using testing_support::LoggingSpeaker;
using testing_support::MemoryFiles;
using testing_support::ScriptedRandom;
using testing_support::TempDir;
using testing_support::TestPlatform;
using Log = std::vector<std::string>;

TEST(PlayTune, EachPitchStraightAfterTheOtherThenOff) {
  struct Case {
    const char* what;
    std::vector<Note> notes;
    Log log;
  };
  // In the log a bare number sets a pitch, "+n" is a wait of n ms and "0" turns the speaker off. A
  // note below 19 Hz sets no pitch but still waits, so what sounded before goes on: after 659 Hz,
  // a note of 18 Hz adds just "+40".
  const std::vector<Case> cases = {
      {"the new tune", {{2500, 5}}, {"2500", "+5", "0"}},
      {"a first note of 10 Hz is silence", {{10, 30}, {523, 20}}, {"+30", "523", "+20", "0"}},
      {"a last note of 18 Hz keeps the tone", {{659, 5}, {18, 40}}, {"659", "+5", "+40", "0"}},
      {"19 Hz sounds", {{19, 7}, {0, 3}}, {"19", "+7", "+3", "0"}},
      {"0 ms changes the pitch at once", {{784, 0}, {880, 15}}, {"784", "+0", "880", "+15", "0"}},
      {"the same pitch twice", {{330, 9}, {330, 9}}, {"330", "+9", "330", "+9", "0"}},
      {"no notes", {}, {"0"}},
  };
  for (const Case& c : cases) {
    LoggingSpeaker speaker;
    music::PlayTune(speaker, c.notes);
    EXPECT_EQ(speaker.log, c.log) << c.what;
  }
}

// Nine small tunes, each with the speaker log it gives.
struct Sample {
  std::vector<Note> notes;
  Log log;
};
// Tune k is entry k - 1. The nine logs differ from one another, so a log shows which tune was
// played.
const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {{{440, 10}}, {"440", "+10", "0"}},
      {{{10, 30}, {523, 20}}, {"+30", "523", "+20", "0"}},
      {{{659, 5}, {18, 40}}, {"659", "+5", "+40", "0"}},
      {{{784, 0}, {880, 15}}, {"784", "+0", "880", "+15", "0"}},
      {{{2500, 5}}, {"2500", "+5", "0"}},
      {{{0, 12}}, {"+12", "0"}},
      {{{19, 7}, {1047, 8}}, {"19", "+7", "1047", "+8", "0"}},
      {{{330, 9}, {330, 9}}, {"330", "+9", "330", "+9", "0"}},
      {{{262, 25}, {294, 25}, {330, 25}}, {"262", "+25", "294", "+25", "330", "+25", "0"}},
  };
  return samples;
}

void FillWithSamples(TuneSet& set) {
  for (int k = 1; k <= music::kTuneCount; ++k) {
    // Slot 0 is left as it was. The last index is the size less one, so a sample needs at least
    // one note; with none the cast would give 255.
    const std::vector<Note>& notes = Samples()[k - 1].notes;
    set.tunes[k] = {static_cast<std::uint8_t>(notes.size() - 1), notes};
  }
}

TEST(PlayRandomTune, DrawsOneToNineAgainWhileItIsTheLastPlayed) {
  struct Case {
    std::uint8_t lastPlayed;
    std::vector<std::uint32_t> draws;
    std::uint8_t played;
  };
  // A draw v stands for tune v + 1. With 9 played last, the draws 8, 8, 8 are turned down as tune
  // 9 again and 0 then gives tune 1. A last tune of 0 matches no draw, so the first one counts.
  const std::vector<Case> cases = {
      {0, {0}, 1}, {0, {8}, 9}, {9, {8, 8, 8, 0}, 1}, {3, {2, 6}, 7}, {1, {4}, 5},
  };
  for (const Case& c : cases) {
    LoggingSpeaker speaker;
    ScriptedRandom random;
    for (std::uint32_t v : c.draws) {
      random.Push({v});
    }
    const std::uint8_t soundOn = 1;
    TuneSet set(speaker, random, soundOn);
    FillWithSamples(set);
    set.lastPlayed = c.lastPlayed;
    set.PlayRandomTune();
    EXPECT_EQ(set.lastPlayed, c.played) << int{c.lastPlayed};
    EXPECT_EQ(speaker.log, Samples()[c.played - 1].log) << int{c.lastPlayed};
    // Nothing left over means that drawing went on exactly until a tune was accepted, and the
    // bounds below show that each draw was out of 9.
    EXPECT_EQ(random.left(), 0u) << int{c.lastPlayed};
    EXPECT_EQ(random.bounds(), std::vector<std::uint32_t>(c.draws.size(), 9));
  }
}

TEST(PlayRandomTune, NeverTheSameTwiceInARowAndEveryTuneInTurn) {
  LoggingSpeaker speaker;
  testing_support::FakeClock clock;
  platform::SeededRandom random(clock, 1234);
  const std::uint8_t soundOn = 1;
  TuneSet set(speaker, random, soundOn);
  FillWithSamples(set);

  // Collects the logs of the tunes in the order they were picked, so that one comparison at the
  // end covers all 2000 calls.
  Log expected;
  std::set<int> reached;
  std::uint8_t before = set.lastPlayed;
  for (int call = 0; call < 2000; ++call) {
    set.PlayRandomTune();
    ASSERT_GE(set.lastPlayed, 1) << "call " << call;
    ASSERT_LE(set.lastPlayed, 9) << "call " << call;
    ASSERT_NE(set.lastPlayed, before) << "call " << call;
    before = set.lastPlayed;
    reached.insert(set.lastPlayed);
    const Log& log = Samples()[set.lastPlayed - 1].log;
    expected.insert(expected.end(), log.begin(), log.end());
  }
  EXPECT_EQ(reached.size(), 9u);
  // Whole tunes one after the other, each ending with the speaker off.
  EXPECT_EQ(speaker.log, expected);
}

TEST(PlayRandomTune, SoundOffPlaysNothingAndTheSwitchIsReadInPlace) {
  LoggingSpeaker speaker;
  ScriptedRandom random;  // no values: a draw would fail the test
  std::uint8_t soundOn = 0;
  TuneSet set(speaker, random, soundOn);
  FillWithSamples(set);
  set.lastPlayed = 4;
  set.PlayRandomTune();
  set.PlayRandomTune();
  EXPECT_EQ(speaker.log, Log{});
  EXPECT_EQ(set.lastPlayed, 4);
  EXPECT_TRUE(random.bounds().empty());

  // The set is not told of the change: it refers to this variable, which must therefore outlive
  // it. Draw 6 then gives tune 7.
  soundOn = 1;
  random.Push({6});
  set.PlayRandomTune();
  EXPECT_EQ(set.lastPlayed, 7);
  EXPECT_EQ(speaker.log, Samples()[6].log);
}

TEST(PlayRandomTune, OnTheHeadlessSpeakerLog) {
  std::ostringstream err;
  platform::headless::Machine machine(platform::headless::Script{},
                                      platform::headless::Machine::Options{}, err);
  platform::headless::HeadlessSpeaker speaker(machine);
  ScriptedRandom random{1, 1, 4, 2};
  const std::uint8_t soundOn = 1;
  TuneSet set(speaker, random, soundOn);
  FillWithSamples(set);

  set.PlayRandomTune();  // tune 2: 10 Hz is silence for 30 ms, then 523 Hz for 20 ms
  set.PlayRandomTune();  // tune 2 again is drawn over: tune 5, 2500 Hz for 5 ms
  set.PlayRandomTune();  // tune 3: its last note of 18 Hz leaves 659 Hz on for 40 ms more
  // Each entry is the machine's time in ms and the new pitch. Tune 2 starts at 0 and ends at 50,
  // tune 5 ends at 55, and tune 3 takes 5 + 40 ms more to reach 100. The 18 Hz note makes no entry
  // of its own.
  EXPECT_EQ(machine.SpeakerLog(), Log({"30 523", "50 0", "50 2500", "55 0", "55 659", "100 0"}));
  EXPECT_EQ(machine.Now(), 100u);
  EXPECT_EQ(err.str(), "");
}

// Nine tune files in a directory of their own: tune k has k notes.
class LoadTest : public testing::Test {
 protected:
  LoadTest() : here_(dir_.path()) { WriteTunes(dir_); }

  // The nine tune files, written into `dir`.
  static void WriteTunes(const TempDir& dir) {
    for (int k = 1; k <= music::kTuneCount; ++k) {
      dir.Write(music::TuneFileName(k), FileBytes(TuneNotes(k)));
    }
  }

  // Tune 3 is 300 Hz for 3 ms, 301 for 4 and 302 for 5. The frequencies start at 100, so no note
  // is silent and each one gives exactly a pitch and a wait in the log.
  static std::vector<Note> TuneNotes(int k) {
    std::vector<Note> notes;
    for (int i = 0; i < k; ++i) {
      notes.push_back({static_cast<std::uint16_t>(k * 100 + i), static_cast<std::uint8_t>(k + i)});
    }
    return notes;
  }

  TempDir dir_;
  CurrentDirectory here_;
  platform::DiskFileService disk_;
};

TEST_F(LoadTest, EachFileIntoItsSlot) {
  MemoryFiles faulty(disk_);
  // Slots outside 1..9 would fail if anything opened their files.
  faulty.FailOpen("Tolvo.T0", 2);
  faulty.FailOpen("Tolvo.T10", 2);
  TestPlatform t(&faulty);
  std::uint8_t soundOn = 1;
  TuneSet set(t.platform.speaker, t.platform.random, soundOn);
  // Set to something other than 0 so that the check below sees loading reset it.
  set.lastPlayed = 6;
  ASSERT_EQ(t.Run([&] { set.LoadTuneSet(t.platform); }), 0) << t.text.err.str();
  EXPECT_EQ(set.lastPlayed, 0);
  EXPECT_TRUE(set.tunes[0].notes.empty());
  for (int k = 1; k <= music::kTuneCount; ++k) {
    EXPECT_EQ(set.tunes[k].lastNoteIndex, k - 1) << k;
    EXPECT_EQ(set.tunes[k].notes, TuneNotes(k)) << k;
  }
  EXPECT_EQ(t.speaker.log, Log{}) << "loading is silent";

  // What plays is what the file held.
  set.PlayRandomTune();
  // The platform's own random source picks the tune, so the expected log is built from whichever
  // slot was played.
  const int k = set.lastPlayed;
  Log expected;
  for (const Note& note : TuneNotes(k)) {
    expected.push_back(std::to_string(note.frequency));
    expected.push_back('+' + std::to_string(note.duration));
  }
  expected.push_back("0");
  EXPECT_EQ(t.speaker.log, expected);
}

TEST_F(LoadTest, AFileThatCannotBeReadStopsTheLoading) {
  struct Case {
    const char* what;
    std::function<void(TempDir&, MemoryFiles&)> damage;
    int status;
    int loaded;  // slots read before the stop
  };
  // Files are read from 1 upwards and the first bad one ends the loading: with Tolvo.T5 missing,
  // slots 1 to 4 are filled and 5 to 9 stay empty.
  const std::vector<Case> cases = {
      {"a missing Tolvo.T5",
       [](TempDir& d, MemoryFiles&) { std::filesystem::remove(d.Path("Tolvo.T5")); }, 2, 4},
      {"a read-only Tolvo.T3", [](TempDir&, MemoryFiles& f) { f.FailOpen("Tolvo.T3", 5); }, 5, 2},
      {"an empty Tolvo.T7", [](TempDir& d, MemoryFiles&) { d.Write("Tolvo.T7", ""); }, 100, 6},
      {"a Tolvo.T9 of two bytes", [](TempDir& d, MemoryFiles&) { d.Write("Tolvo.T9", "\xC4\x09"); },
       100, 8},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh set of files, so that no damage carries over to the next.
    TempDir dir;
    CurrentDirectory here(dir.path());
    WriteTunes(dir);
    MemoryFiles faulty(disk_);
    c.damage(dir, faulty);
    TestPlatform t(&faulty);
    std::uint8_t soundOn = 1;
    TuneSet set(t.platform.speaker, t.platform.random, soundOn);
    EXPECT_EQ(t.Run([&] { set.LoadTuneSet(t.platform); }), c.status) << c.what;
    EXPECT_EQ(t.text.err.str(), "Runtime error " + std::to_string(c.status) + " at ReadTuneFile.\n")
        << c.what;
    for (int k = 1; k <= music::kTuneCount; ++k) {
      EXPECT_EQ(set.tunes[k].notes.empty(), k > c.loaded) << c.what << ", slot " << k;
    }
  }
}

}  // namespace
