// Records of games through the headless runner: a replay plays the recorded game again, and
// stops where its record was cut, changed, or does not fit the files on the disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game_rig.h"
#include "halloffame/hiscore.h"
#include "platform/replay/replay_backends.h"

namespace game::rig {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome RunIn(GameDir& g, std::vector<std::string> args) {
  testing_support::CurrentDirectory here(g.dir.path());
  const std::vector<platform::headless::Program> programs = {{"tolvo", RunTolvo},
                                                             {"other", RunTolvo}};
  std::ostringstream out;
  std::ostringstream err;
  Outcome o;
  o.status = platform::headless::RunHeadless(args, programs, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// A game with moves, a drop, a pause and more moves, to the end, and a new best score with a
// typed name. The menu and the name entry wait for their keys a while.
constexpr const char* kGame =
    "sync\nwait 250\nkey enter\nwait 5000\nkey left left up\nwait 700\nkey space\nwait 500\nkey p\n"
    "wait 300\nkey x\nwait 400\nkey right down space\nsync\nwait 120\ntype Bob\nkey enter\nsync\n"
    "key esc\n";

// Records kGame in a game directory of its own; answers the record's text.
std::string RecordGame(GameDir& g) {
  const std::string keys = g.dir.Write("keys.txt", kGame);
  const Outcome o =
      RunIn(g, {"--keys", keys, "--record", g.dir.Path("game.rec"), "--screen",
                g.dir.Path("end.png"), "--speaker", g.dir.Path("speaker.txt"), "tolvo"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  return g.dir.Read("game.rec");
}

Outcome Replay(GameDir& g, const std::string& record) {
  const std::string path = g.dir.Write("replayed.rec", record);
  return RunIn(g, {"--replay", path, "--screen", g.dir.Path("end.png"), "--speaker",
                   g.dir.Path("speaker.txt"), "tolvo"});
}

// The lines of a record's text; the first is its version line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override { record_ = RecordGame(recorded_); }
  GameDir recorded_;
  std::string record_;
};

TEST_F(RecordTest, AReplayPlaysTheRecordedGameAgainAndWritesTheSameHiscoreFile) {
  const std::vector<std::uint8_t> hiscores = recorded_.File(halloffame::kHiscoreFileName);
  ASSERT_EQ(hiscores.size(), 960u);
  // Record 16 is the Normal table's best entry: the name typed.
  EXPECT_EQ(std::string(hiscores.begin() + 320, hiscores.begin() + 324),
            "\x03"
            "Bob");
  EXPECT_EQ(Lines(record_).front(), "tolvo-record 1 tolvo");
  EXPECT_EQ(Lines(record_).back(), "end 0");
  EXPECT_LT(record_.size(), 20'000u) << "a run of equal answers is one entry";

  // Recording changes nothing of the run.
  GameDir plain;
  const std::string keys = plain.dir.Write("keys.txt", kGame);
  ASSERT_EQ(RunIn(plain, {"--keys", keys, "--screen", plain.dir.Path("end.png"), "--speaker",
                          plain.dir.Path("speaker.txt"), "tolvo"})
                .status,
            0);
  EXPECT_EQ(plain.File(halloffame::kHiscoreFileName), hiscores);
  EXPECT_EQ(plain.dir.Read("end.png"), recorded_.dir.Read("end.png"));
  EXPECT_EQ(plain.dir.Read("speaker.txt"), recorded_.dir.Read("speaker.txt"));

  GameDir replayed;
  const Outcome o = Replay(replayed, record_);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(replayed.File(halloffame::kHiscoreFileName), hiscores);
  EXPECT_EQ(replayed.dir.Read("end.png"), recorded_.dir.Read("end.png"));
  const std::string speaker = recorded_.dir.Read("speaker.txt");
  EXPECT_FALSE(speaker.empty());
  EXPECT_EQ(replayed.dir.Read("speaker.txt"), speaker);
}

TEST_F(RecordTest, ARecordCutAnywhereReplaysUpToItsCutAndStops) {
  const std::size_t header = record_.find('\n') + 1;
  std::mt19937 random(19);
  std::uniform_int_distribution<std::size_t> at(header, record_.size() - 1);
  std::vector<std::size_t> cuts = {header, record_.size() - 1};
  for (int i = 0; i < 10; ++i) {
    cuts.push_back(at(random));
  }
  for (const std::size_t cut : cuts) {
    const std::string kept = record_.substr(0, cut);
    // The replay takes every whole line and stops at the first it does not have.
    const std::size_t whole = Lines(kept.substr(0, kept.rfind('\n') + 1)).size() - 1;
    GameDir replayed;
    const Outcome o = Replay(replayed, kept);
    EXPECT_EQ(o.status, platform::kReplayMismatch) << cut;
    EXPECT_NE(o.err.find("replayed.rec: entry " + std::to_string(whole + 1) + ": "),
              std::string::npos)
        << cut << ": " << o.err;
    EXPECT_NE(o.err.find("the record ends"), std::string::npos) << o.err;
    EXPECT_EQ(replayed.dir.Read("end.png"), "") << "nothing written after the stop";
  }
}

TEST_F(RecordTest, AChangedReadingStopsTheReplayAtItsEntry) {
  std::vector<std::string> lines = Lines(record_);
  // The clock entries well into the game, one at a time.
  std::vector<std::size_t> clocks;
  for (std::size_t i = lines.size() / 3; i < lines.size(); ++i) {
    if (lines[i].starts_with("clock ")) {
      clocks.push_back(i);
    }
  }
  ASSERT_GE(clocks.size(), 3u);
  for (const std::size_t i : {clocks[0], clocks[clocks.size() / 2], clocks.back()}) {
    std::vector<std::string> changed = lines;
    // The hundredth's last digit, one on.
    char& digit = changed[i][16];
    digit = digit == '9' ? '8' : static_cast<char>(digit + 1);
    GameDir replayed;
    const Outcome o = Replay(replayed, Joined(changed));
    EXPECT_EQ(o.status, platform::kReplayMismatch) << changed[i];
    EXPECT_NE(o.err.find("entry " + std::to_string(i) + ": tolvo reads the clock"),
              std::string::npos)
        << changed[i] << ": " << o.err;
  }
}

// A line with its word `word` (0 the first) `by` more.
std::string Counted(const std::string& line, std::size_t word, int by) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    words.push_back(w);
  }
  words.at(word) = std::to_string(std::stoi(words.at(word)) + by);
  std::string edited = words[0];
  for (std::size_t i = 1; i < words.size(); ++i) {
    edited += " " + words[i];
  }
  return edited;
}

// Whatever of an entry's counts, mode or status is edited, the replay stops; so it does when
// the record goes on after its end.
TEST_F(RecordTest, AReplayStopsAtAnEditedEntryAndAtLinesAfterTheEnd) {
  const std::vector<std::string> lines = Lines(record_);
  auto first = [&](const std::string& start) {
    std::size_t i = 1;
    while (i < lines.size() && !lines[i].starts_with(start)) {
      ++i;
    }
    return i;
  };
  // A clock entry of one hundredth read twice or more among polls, and one of many hundredths.
  auto clock = [&](bool stretched) {
    for (std::size_t i = lines.size() / 3; i < lines.size(); ++i) {
      std::istringstream in(lines[i]);
      std::string kind, time;
      int readings = 0;
      int polls = 0;
      int hundredths = 1;
      in >> kind >> time >> readings >> polls >> hundredths;
      if (kind == "clock" && readings >= 2 && polls >= 1 && (hundredths > 1) == stretched) {
        return i;
      }
    }
    return lines.size();
  };
  const std::size_t end = lines.size() - 1;
  const std::size_t read = first("file Tolvo.ttl r ");
  const std::size_t failed = first("file Tolvo.Scr rw 2");
  const std::size_t one = clock(false);
  const std::size_t many = clock(true);
  ASSERT_EQ(lines[end], "end 0");
  ASSERT_LT(std::max({read, failed, one, many}), end);
  struct Case {
    const char* what;
    std::size_t line;  // replaced, or added after the end
    std::string text;
    // A part of the report, which names the edited entry; nullptr when the stop comes later.
    const char* says;
  };
  const std::vector<Case> cases = {
      {"another status", end, "end 3", "tolvo ended with status 0 where the record holds 'end 3'"},
      {"an entry after the end", end + 1, "idle 1", "goes on after its end with 'idle 1'"},
      {"a second end", end + 1, "end 0", "goes on after its end with 'end 0'"},
      {"a line after the end that is no entry", end + 1, "end zero",
       "goes on after its end with a line that is not an entry: end takes the exit status"},
      {"r as rw", read, "file Tolvo.ttl rw" + lines[read].substr(16),
       "tolvo opens Tolvo.ttl for reading where the record holds 'file Tolvo.ttl rw "},
      {"rw as r", failed, "file Tolvo.Scr r 2",
       "tolvo opens Tolvo.Scr for reading and writing where the record holds 'file Tolvo.Scr r 2'"},
      {"rw as new", failed, "file Tolvo.Scr new 2",
       "where the record holds 'file Tolvo.Scr new 2'"},
      {"a reading more", one, Counted(lines[one], 2, 1), "tolvo reads the clock"},
      {"a reading less", one, Counted(lines[one], 2, -1), "tolvo reads the clock"},
      {"a look more", one, Counted(lines[one], 3, 1), ""},
      // The look the record lacks is taken from the entries after it, up to one that has none.
      {"a look less", one, Counted(lines[one], 3, -1), nullptr},
      {"a reading more in each hundredth", many, Counted(lines[many], 2, 1), ""},
      {"a look less in each hundredth", many, Counted(lines[many], 3, -1), ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> edited = lines;
    if (c.line < edited.size()) {
      edited[c.line] = c.text;
    } else {
      edited.push_back(c.text);
    }
    GameDir replayed;
    const Outcome o = Replay(replayed, Joined(edited));
    EXPECT_EQ(o.status, platform::kReplayMismatch) << c.what << ": " << o.err;
    const std::size_t at = o.err.find("replayed.rec: entry ");
    if (at == std::string::npos) {
      ADD_FAILURE() << c.what << ": the replay names no entry: " << o.err;
      continue;
    }
    const std::size_t entry = std::stoul(o.err.substr(at + 20));
    if (c.says == nullptr) {
      EXPECT_GT(entry, c.line) << c.what << ": " << o.err;
    } else {
      EXPECT_EQ(entry, c.line) << c.what << ": " << o.err;
      EXPECT_NE(o.err.find(c.says), std::string::npos) << c.what << ": " << o.err;
    }
    EXPECT_EQ(replayed.dir.Read("end.png"), "") << c.what;
  }
}

TEST_F(RecordTest, AReplayStopsWhereAFileIsNotAsRecorded) {
  struct Case {
    std::string file;
    std::string content;  // empty: the file is not there
  };
  std::string stone = recorded_.dir.Read("Tolvo.p3");
  stone[100] = static_cast<char>(stone[100] ^ 1);
  const std::vector<Case> cases = {
      {"Tolvo.p3", stone},
      {"Tolvo.T4", recorded_.dir.Read("Tolvo.T4") + "x"},
      {"Tolvo.T4", ""},
      // Recorded with no hiscore file: it was made.
      {halloffame::kHiscoreFileName, recorded_.dir.Read(halloffame::kHiscoreFileName)},
  };
  const std::vector<std::string> lines = Lines(record_);
  for (const Case& c : cases) {
    GameDir replayed;
    if (c.content.empty()) {
      std::remove(replayed.dir.Path(c.file).c_str());
    } else {
      replayed.dir.Write(c.file, c.content);
    }
    std::size_t entry = 0;
    while (entry < lines.size() && !lines[entry].starts_with("file " + c.file + " ")) {
      ++entry;
    }
    ASSERT_LT(entry, lines.size()) << c.file;
    const Outcome o = Replay(replayed, record_);
    EXPECT_EQ(o.status, platform::kReplayMismatch) << c.file;
    EXPECT_NE(o.err.find("entry " + std::to_string(entry) + ": tolvo opens " + c.file),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("not as recorded"), std::string::npos) << o.err;
  }
}

TEST_F(RecordTest, WhatIsNotARecordOfTheProgramIsAFaultyCommandLine) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {kGame, {"tolvo"}},
      {"", {"tolvo"}},
      {"tolvo-record 1 tolvo", {"tolvo"}},  // no line end: its first line was cut
      {"tolvo-record 2 tolvo\nend 0\n", {"tolvo"}},
      {"tolvo-record tolvo\nend 0\n", {"tolvo"}},
      {record_, {"other"}},
      {record_, {"tolvo", "arg"}},
  };
  for (const Case& c : cases) {
    GameDir replayed;
    const std::string path = replayed.dir.Write("replayed.rec", c.text);
    std::vector<std::string> args = {"--replay", path, "--screen", replayed.dir.Path("end.png")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = RunIn(replayed, args);
    EXPECT_EQ(o.status, 64) << c.text.substr(0, 30);
    EXPECT_NE(o.err.find("headless: "), std::string::npos);
    EXPECT_EQ(replayed.dir.Read("end.png"), "");
  }
  GameDir replayed;
  EXPECT_EQ(RunIn(replayed, {"--replay", replayed.dir.Path("none.rec"), "tolvo"}).status, 64);
  EXPECT_EQ(RunIn(replayed, {"--record", "a", "--replay", "b", "tolvo"}).status, 64);
}

}  // namespace
}  // namespace game::rig
