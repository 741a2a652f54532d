#include "platform/headless/runner.h"

#include <gtest/gtest.h>
#include <png.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/about.h"
#include "platform/framebuffer.h"
#include "support/demo_program.h"
#include "support/in_child.h"
#include "support/png_reader.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"

namespace platform::headless {
namespace {

using testing_support::PixelAt;
using testing_support::StoredPng;

const std::vector<Program> kPrograms = {{"demo", testing_support::RunDemo}};

class RunnerTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  std::string WriteKeys(const std::string& script) { return dir_.Write("keys.txt", script); }

  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return RunHeadless(args, kPrograms, out_, err_);
  }

  testing_support::TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// The PNG as stored; fails the test when it is not an 8-bit indexed 640 x 480 image, and then
// keeps no pixels.
StoredPng ReadIndexedPng(const std::string& path) {
  StoredPng png;
  if (!testing_support::ReadPng(path, png)) {
    ADD_FAILURE() << "no PNG file " << path;
    return {};
  }
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 480u);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bitDepth, 8);
  if (png.width != 640 || png.height != 480) {
    png.pixels.clear();
  }
  return png;
}

TEST_F(RunnerTest, KeysArriveAtTheirTimesAndSyncWaitsForABlockingRead) {
  // The clock read after each key costs 1 ms; ReadKey jumps to the next key's time.
  const std::string keys = WriteKeys(
      "key a\n"
      "wait 500\n"
      "key b\n"
      "d        # no: 'd' is a word, not an item\n");
  EXPECT_EQ(Run({"--keys", keys, "demo"}), 64);
  EXPECT_NE(err_.str().find("line 4: "), std::string::npos) << err_.str();

  WriteKeys(
      "key a\n"
      "wait 500\n"
      "key b d\n"  // the second waits 1000 ms in a delay
      "sync\n"     // ... so this stretch starts at 1502
      "wait 30\n"
      "key c\n"
      "wait 100\n"
      "key p\n"  // polling finds the next key 1 ms per test
      "wait 50\n"
      "key x\n"
      "sync\n"
      "key esc\n");
  EXPECT_EQ(Run({"--keys", keys, "--clock", "08:30:00.00", "demo", "arg"}), 0) << err_.str();
  EXPECT_EQ(out_.str(),
            "demo arg\n"
            "key 97 at 08:30:00.00\n"
            "key 98 at 08:30:00.50\n"
            "key 100 at 08:30:00.50\n"
            "key 99 at 08:30:01.53\n"
            "key 112 at 08:30:01.63\n"
            "waiting at 08:30:01.68\n"
            "key 120 at 08:30:01.68\n"
            "key 27 at 08:30:01.68\n");
}

TEST_F(RunnerTest, ASyncIsNotMetBeforeTheWaitsBeforeIt) {
  // 'a' is read at 0 ms, its clock read moves time to 1 ms; then the demo waits for a key.
  struct Case {
    const char* script;
    const char* keyB;  // when 'b' is read
  };
  const std::vector<Case> cases = {
      {"key a\nwait 200\nsync\nkey b esc\n", "12:00:00.20"},
      {"key a\nwait 200\nsync\nwait 50\nkey b esc\n", "12:00:00.25"},
      {"key a\nsync\nwait 200\nkey b esc\n", "12:00:00.20"},
      // The program waits only after the sync's time: it is met then.
      {"key d\nwait 300\nsync\nkey b esc\n", "12:00:01.00"},
      {"key w\nwait 300\nsync\nkey b esc\n", "12:00:00.30"},
  };
  for (const Case& c : cases) {
    const std::string keys = WriteKeys(c.script);
    EXPECT_EQ(Run({"--keys", keys, "demo"}), 0) << c.script << err_.str();
    EXPECT_NE(out_.str().find("key 98 at " + std::string(c.keyB) + "\n"), std::string::npos)
        << c.script << out_.str();
  }

  // Waiting for a sync past the limit runs into the limit.
  const std::string keys = WriteKeys("key a\nwait 5000\nsync\nkey esc\n");
  EXPECT_EQ(Run({"--keys", keys, "--limit", "2", "demo"}), 124) << out_.str();
}

TEST_F(RunnerTest, ExtendedKeysReadAsZeroThenTheirScanCode) {
  const std::string keys = WriteKeys("key up f12 ctrl+c ext 0 ext 99 esc\n");
  EXPECT_EQ(Run({"--keys", keys, "demo"}), 0) << err_.str();
  std::string codes;
  std::istringstream lines(out_.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("key "))
      codes += line.substr(4, line.find(" at") - 4) + " ";
  }
  EXPECT_EQ(codes, "0 72 0 134 3 0 0 0 99 27 ");
}

TEST_F(RunnerTest, TheTypeAheadBufferHoldsFifteenKeys) {
  // Twenty keys arrive during the second's delay; the last five are lost.
  const std::string keys = WriteKeys(
      "key d\n"
      "wait 10\n"
      "type 0123456789ABCDEFGHIJ\n"
      "wait 2000\n"
      "key esc\n");
  EXPECT_EQ(Run({"--keys", keys, "demo"}), 0) << err_.str();
  std::string typed;
  std::istringstream lines(out_.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("key ")) {
      typed += static_cast<char>(std::stoi(line.substr(4)));
    }
  }
  EXPECT_EQ(typed, "d0123456789ABCDE\x1b");
}

TEST_F(RunnerTest, DroppedKeysAreReportedOncePerScriptLine) {
  // The keys arrive during the second's delay; the buffer takes fifteen.
  const std::string full = "headless: line %: key dropped, the type-ahead buffer is full\n";
  auto on = [&](const char* line) {
    std::string s = full;
    return s.replace(s.find('%'), 1, line);
  };
  struct Case {
    const char* script;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"key d\nwait 10\ntype 0123456789ABCDEFGHIJ\nwait 2000\nkey esc\n", on("3")},
      {"key d\nwait 10\ntype 0123456789ABCDE\nwait 2000\nkey esc\n", ""},
      {"key d\nwait 10\ntype 0123456789ABCDE\n\n# more\nkey x y z\nwait 2000\nkey esc\n", on("6")},
      {"key d\nwait 10\ntype 0123456789ABCDEF\nwait 10\nkey x\nwait 2000\nkey esc\n",
       on("3") + on("5")},
      // Read keys make room: nothing is lost.
      {"key d\nwait 10\ntype 0123456789ABCDE\nwait 2000\ntype 0123456789ABCDE\n"
       "wait 10\nkey esc\n",
       ""},
  };
  for (const Case& c : cases) {
    const std::string keys = WriteKeys(c.script);
    EXPECT_EQ(Run({"--keys", keys, "demo"}), 0) << c.script;
    EXPECT_EQ(err_.str(), c.err) << c.script;
  }
}

TEST_F(RunnerTest, EndsWhenTheScriptIsUsedUpOrTimeRunsOut) {
  const std::string keys = WriteKeys("key a\n");
  EXPECT_EQ(Run({"--keys", keys, "demo"}), 125);
  EXPECT_NE(err_.str().find("key script is used up"), std::string::npos) << err_.str();

  EXPECT_EQ(Run({"demo"}), 125);

  // Polling with nothing left to come runs until the limit.
  WriteKeys("key p\n");
  EXPECT_EQ(Run({"--keys", keys, "--limit", "2", "demo"}), 124);
  EXPECT_NE(err_.str().find("limit of 2 virtual seconds"), std::string::npos) << err_.str();

  // A key that would come after the limit does not come.
  WriteKeys("wait 3000\nkey esc\n");
  EXPECT_EQ(Run({"--keys", keys, "--limit", "2", "demo"}), 124);
}

TEST_F(RunnerTest, ARuntimeErrorEndsWithItsNumber) {
  const std::string keys = WriteKeys("key g e\n");
  EXPECT_EQ(Run({"--keys", keys, "--screen", Path("end.png"), "demo"}), 2);
  EXPECT_EQ(err_.str(), "Runtime error 2 at Demo.\n");
  // The report is on the graphics screen too, white at the top left.
  const StoredPng end = ReadIndexedPng(Path("end.png"));
  ASSERT_EQ(end.pixels.size(), 640u * 480u);
  bool white = false;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8 * 24; ++x)
      white = white || PixelAt(end, x, y) == 15;
  }
  EXPECT_TRUE(white);
}

TEST_F(RunnerTest, ShotsScreensAndTheSpeakerLog) {
  const std::string keys = WriteKeys(
      "shot text-mode\n"
      "key g\n"
      "wait 20\n"
      "shot drawn\n"
      "key s\n"
      "wait 1000\n"
      "key q\n"
      "wait 10\n"
      "shot after\n"
      "key esc\n");
  ASSERT_EQ(Run({"--keys", keys, "--shots", Path("shots"), "--screen", Path("end.png"), "--speaker",
                 Path("speaker.log"), "demo"}),
            0)
      << err_.str();

  const StoredPng drawn = ReadIndexedPng(Path("shots/drawn.png"));
  ASSERT_EQ(drawn.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(drawn.palette[i].r, kPalette[i].r) << i;
    EXPECT_EQ(drawn.palette[i].g, kPalette[i].g) << i;
    EXPECT_EQ(drawn.palette[i].b, kPalette[i].b) << i;
  }
  ASSERT_EQ(drawn.pixels.size(), 640u * 480u);
  // A pixel's value is its colour number: the bar in colour 1, the colour strip 0..15.
  EXPECT_EQ(PixelAt(drawn, 10, 10), 1);
  EXPECT_EQ(PixelAt(drawn, 109, 59), 1);
  EXPECT_EQ(PixelAt(drawn, 110, 59), 0);
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(PixelAt(drawn, 20 + 38 * c, 90), c) << c;

  // Before graphics and after it the screen is black; the end screen is the one graphics left.
  for (const char* name : {"shots/text-mode.png", "shots/after.png"}) {
    const StoredPng black = ReadIndexedPng(Path(name));
    ASSERT_EQ(black.pixels.size(), 640u * 480u) << name;
    EXPECT_EQ(std::count(black.pixels.begin(), black.pixels.end(), 0), 640 * 480) << name;
  }
  EXPECT_EQ(ReadIndexedPng(Path("end.png")).pixels, drawn.pixels);

  // Sound(18) changes nothing; the times are virtual milliseconds.
  EXPECT_EQ(dir_.Read("speaker.log"), "21 440\n121 880\n171 0\n");
}

// The sound file of a run: 16-bit samples at 48 kHz, after its WAV header.
struct Sound {
  std::string header;
  std::vector<std::int16_t> samples;
};

Sound ReadWav(const std::string& bytes) {
  Sound sound;
  sound.header = bytes.substr(0, 44);
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    sound.samples.push_back(static_cast<std::int16_t>(
        static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
  }
  return sound;
}

std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i)
    v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// Times the samples cross zero in [fromMs, toMs).
int Crossings(const std::vector<std::int16_t>& s, int fromMs, int toMs) {
  int n = 0;
  for (std::size_t i = static_cast<std::size_t>(fromMs) * 48 + 1;
       i < static_cast<std::size_t>(toMs) * 48; ++i)
    n += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
  return n;
}

TEST_F(RunnerTest, AShotWithoutShotsIsAFaultyScriptLine) {
  // Run where the shot would have gone without the check.
  testing_support::CurrentDirectory here(dir_.path());
  const std::string keys = WriteKeys("key a\n# the screen then\nshot menu\nkey esc\n");
  EXPECT_EQ(Run({"--keys", keys, "--screen", Path("end.png"), "demo"}), 64);
  EXPECT_EQ(err_.str().rfind("headless: " + keys + ": line 3: ", 0), 0u) << err_.str();
  EXPECT_EQ(out_.str(), "") << "the program does not start";
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"keys.txt"});
}

TEST_F(RunnerTest, TheSoundFileHoldsEachToneAtItsTimeAndPitch) {
  // The demo sounds 440 Hz from 21 ms, 880 Hz from 121 ms and nothing from 171 ms.
  const std::string keys = WriteKeys("key g\nwait 20\nkey s\nwait 1000\nkey esc\n");
  ASSERT_EQ(Run({"--keys", keys, "--sound", Path("run.wav"), "demo"}), 0) << err_.str();
  const std::string bytes = dir_.Read("run.wav");
  const Sound sound = ReadWav(bytes);

  const std::size_t frames = (171 + 250) * 48;
  ASSERT_EQ(bytes.size(), 44 + 2 * frames);
  EXPECT_EQ(sound.header.substr(0, 4), "RIFF");
  EXPECT_EQ(Le(sound.header, 4, 4), 36 + 2 * frames);
  EXPECT_EQ(sound.header.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(sound.header, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(sound.header, 22, 2), 1u);  // mono
  EXPECT_EQ(Le(sound.header, 24, 4), 48000u);
  EXPECT_EQ(Le(sound.header, 34, 2), 16u);
  EXPECT_EQ(sound.header.substr(36, 4), "data");
  EXPECT_EQ(Le(sound.header, 40, 4), 2 * frames);

  // Silence up to the first tone's frame, then each tone at its pitch: two crossings a period.
  ASSERT_EQ(sound.samples.size(), frames);
  EXPECT_TRUE(std::all_of(sound.samples.begin(), sound.samples.begin() + 21 * 48,
                          [](std::int16_t v) { return v == 0; }));
  EXPECT_NE(*std::max_element(sound.samples.begin() + 21 * 48, sound.samples.begin() + 22 * 48), 0);
  EXPECT_NEAR(Crossings(sound.samples, 26, 116), 2 * 440 * 90 / 1000, 2);
  EXPECT_NEAR(Crossings(sound.samples, 126, 166), 2 * 880 * 40 / 1000, 2);
  // It has rung out by the end.
  const auto [low, high] = std::minmax_element(sound.samples.end() - 48, sound.samples.end());
  EXPECT_LT(std::max(-*low, static_cast<int>(*high)), 100);

  // A run that sounds nothing has a file with no samples; one that cannot be written says so.
  ASSERT_EQ(Run({"--keys", WriteKeys("key esc\n"), "--sound", Path("quiet.wav"), "demo"}), 0);
  EXPECT_EQ(dir_.Read("quiet.wav").size(), 44u);
  EXPECT_EQ(Run({"--keys", keys, "--sound", Path("missing/run.wav"), "demo"}), 74);
  EXPECT_NE(err_.str().find("cannot write"), std::string::npos) << err_.str();
}

TEST_F(RunnerTest, TheSameScriptGivesTheSameFilesTwice) {
  const std::string keys = WriteKeys(
      "key g s\n"
      "wait 300\n"
      "key d p\n"
      "wait 1200\n"
      "shot one\n"
      "key w\n"
      "sync\n"
      "wait 7\n"
      "key s esc\n");
  std::vector<std::string> outputs;
  for (const char* run : {"a", "b"}) {
    const std::string d = Path(run);
    ASSERT_EQ(Run({"--keys", keys, "--shots", d, "--screen", d + "/end.png", "--speaker",
                   d + "/speaker.log", "demo"}),
              0)
        << err_.str();
    outputs.push_back(out_.str());
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  for (const char* name : {"one.png", "end.png", "speaker.log"}) {
    const std::string a = dir_.Read(std::string("a/") + name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, dir_.Read(std::string("b/") + name)) << name;
  }
}

TEST_F(RunnerTest, FaultyCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--keys"},
      {"--clock", "24:00:00.00", "demo"},
      {"--clock", "12:00:00", "demo"},
      {"--limit", "0", "demo"},
      {"--limit", "ten", "demo"},
      {"--colour", "x", "demo"},
      {"nosuchprogram"},
      {"demo", "a", "b"},
      {"--keys", "/nonexistent/keys.txt", "demo"},
      {"--places", "", "demo"},
      {"--record", "", "demo"},
      {"--replay", "", "demo"},
      // A program that does not find its files in the data places.
      {"--places", "/usr/games", "demo"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), 64) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(err_.str().empty());
  }
}

TEST_F(RunnerTest, AnswersHelpAndVersionAsItsFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
    bool whole;  // or how standard output starts
  };
  const std::string usage = "usage: headless [--keys FILE]";
  const std::string version = "headless " + std::string(Version()) + "\n";
  const std::vector<Case> cases = {
      {{"--help"}, usage, false},
      {{"--help", "demo"}, usage, false},
      {{"--version"}, version, true},
      {{"--version", "--help"}, version, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), 0) << c.args[0] << ": " << err_.str();
    EXPECT_EQ(c.whole ? out_.str() : out_.str().substr(0, c.said.size()), c.said);
    EXPECT_EQ(err_.str(), "");
  }
  // Elsewhere it is an option's value.
  EXPECT_EQ(Run({"--keys", "--help", "demo"}), 64);
  EXPECT_NE(err_.str().find("cannot read the key script --help"), std::string::npos) << err_.str();
}

// A record goes to a regular file only, refused before the program starts (a FIFO's open would
// wait for a reader): a faulty command line. A record or an output that cannot be written ends
// the run with 74; outputs may go to a device.
TEST_F(RunnerTest, WhereARecordOrAnOutputCannotGo) {
  const std::string fifo = Path("record.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = Path("missing/run.out");
  const std::string keys = WriteKeys("key esc\n");
  struct Case {
    std::string option;
    std::string file;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"--record", fifo, 64, "headless: cannot write the record " + fifo + ": not a regular file"},
      {"--record", dir_.path(), 64,
       "headless: cannot write the record " + dir_.path() + ": not a regular file"},
      {"--record", "/dev/null", 64,
       "headless: cannot write the record /dev/null: not a regular file"},
      {"--record", missing, 74,
       "headless: cannot write the record " + missing + ": No such file or directory"},
      {"--screen", dir_.path(), 74, "headless: cannot write " + dir_.path() + ": Is a directory"},
      {"--screen", "/dev/full", 74, "headless: cannot write /dev/full: No space left on device"},
      {"--speaker", missing, 74,
       "headless: cannot write " + missing + ": No such file or directory"},
      {"--sound", "/dev/full", 74, "headless: cannot write /dev/full: No space left on device"},
      {"--screen", "/dev/null", 0, ""},
      {"--speaker", "/dev/null", 0, ""},
      {"--sound", "/dev/null", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run({"--keys", keys, c.option, c.file, "demo"}), c.status)
        << c.option << " " << c.file;
    EXPECT_EQ(err_.str(), c.says.empty() ? "" : c.says + "\n") << c.option << " " << c.file;
    // A record that cannot be written is refused before the program starts.
    EXPECT_EQ(out_.str().empty(), c.option == "--record") << c.option << " " << c.file;
  }

  // A directory the user may not write in; root writes past the permissions, so the run is
  // made as another user then.
  const std::string locked = Path("locked");
  ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
  const std::string there = locked + "/run.rec";
  const auto results = testing_support::InChild([&]() -> std::optional<std::vector<int>> {
    if (geteuid() == 0 && !testing_support::BecomeNobody()) {
      return std::nullopt;
    }
    return std::vector<int>{
        Run({"--record", there, "demo"}),
        err_.str() == "headless: cannot write the record " + there + ": Permission denied\n"};
  });
  if (!results) {
    GTEST_SKIP() << "cannot become user " << testing_support::kNobody;
  }
  EXPECT_EQ(*results, (std::vector<int>{74, true}));
}

// A record that stops being writable (here past the file size limit, whose writes fail with
// EFBIG) is said at once, and only once; the program plays on to its end, and the run ends with
// 74 where the program ended with 0, with the program's own status otherwise.
TEST_F(RunnerTest, ARecordThatStopsBeingWritableIsSaidAtOnceAndTheProgramPlaysOn) {
  const std::string record = Path("run.rec");
  const std::string says = "headless: cannot write the record " + record + ": File too large\n";
  struct Case {
    std::string keys;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"key a b esc\n", 74, says},
      {"key a b e\n", 2, says + "Runtime error 2 at Demo.\n"},
  };
  for (const Case& c : cases) {
    const std::string keys = WriteKeys(c.keys);
    const auto results = testing_support::InChild([&]() -> std::optional<std::vector<int>> {
      // The version line fits, the first entry does not.
      const rlimit limit{30, 30};
      if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return std::nullopt;
      }
      const int status = Run({"--keys", keys, "--record", record, "demo"});
      return std::vector<int>{status, err_.str() == c.err,
                              out_.str().find("key 98 at") != std::string::npos};
    });
    ASSERT_TRUE(results) << "no child under a file size limit";
    EXPECT_EQ(*results, (std::vector<int>{c.status, true, true})) << c.keys;
    EXPECT_EQ(dir_.Read("run.rec").rfind("tolvo-record 1 demo\n", 0), 0u) << c.keys;
  }
}

TEST_F(RunnerTest, AKeyScriptIsAFileOrAPipeOfModestSize) {
  struct Case {
    std::string keys;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"/dev/zero", "too long"},
      {dir_.path(), "is a directory"},
      {"/nonexistent/keys.txt", "No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run({"--keys", c.keys, "demo"}), 64) << c.keys;
    EXPECT_NE(err_.str().find("headless: cannot read the key script " + c.keys + ": " + c.problem),
              std::string::npos)
        << err_.str();
  }

  // A pipe is read to its end.
  const std::string fifo = Path("keys.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo) << "key a\nkey esc\n"; });
  const int status = Run({"--keys", fifo, "demo"});
  writer.join();
  EXPECT_EQ(status, 0) << err_.str();
  EXPECT_EQ(out_.str(), "demo \nkey 97 at 12:00:00.00\nkey 27 at 12:00:00.00\n");
}

TEST_F(RunnerTest, TheClockStartsWhereItIsToldAndPassesMidnight) {
  const std::string keys = WriteKeys("wait 150\nkey a\nkey esc\n");
  EXPECT_EQ(Run({"--keys", keys, "--clock", "23:59:59.90", "demo"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "demo \nkey 97 at 00:00:00.05\nkey 27 at 00:00:00.05\n");
}

}  // namespace
}  // namespace platform::headless
