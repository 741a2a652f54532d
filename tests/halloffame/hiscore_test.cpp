/*
 * Checks high-score entries, tables and their file in layers: the 20-byte record, then ranking
 * inside a table of 16, then three tables stored one after another as 960 bytes in Tolvo.Scr. The
 * file tests use disk files in a temporary directory, with a wrapper that can make opens, reads,
 * writes or closes fail. Making a HiscoreFile already finds or creates the file; Load, Save and
 * SaveEntry follow. A game sets CurrentScore, calls Insert, fills in the returned place and hands
 * the entry to SaveEntry, which merges it into what the file holds at that moment.
 */
#include "halloffame/hiscore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "foreign_name.h"
#include "support/memory_files.h"
#include "support/name_entry.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace halloffame {
namespace {

using testing_support::CurrentDirectory;
using testing_support::MemoryFiles;
using testing_support::NamedEntry;
using testing_support::TempDir;
using testing_support::TestPlatform;

// One record as it stands in the file: the length byte, the 15 name bytes given (padded with
// zeros), the score's four bytes lowest first.
std::string Record(std::uint8_t length, std::string_view nameBytes, std::uint32_t score) {
  // Cutting or padding to 16 leaves the length byte plus 15 name bytes. The length is written as
  // given, without being checked against the name, so tests can build records such as one of
  // length 200. A score of 300 (0x12C) becomes the bytes 2C 01 00 00.
  std::string r(1, static_cast<char>(length));
  r += nameBytes;
  r.resize(16, '\0');
  for (int i = 0; i < 4; ++i) {
    r += static_cast<char>((score >> (8 * i)) & 0xFF);
  }
  return r;
}

// An empty place has length 0, a zeroed name and a score of -1, so even 0 points rank above it.
const std::string kEmptyRecord = std::string(16, '\0') + "\xFF\xFF\xFF\xFF";

std::string EmptyFile() {
  std::string file;
  for (int i = 0; i < 48; ++i) {
    file += kEmptyRecord;
  }
  return file;
}

// The name and score of record i of table t in DistinctFile.
std::string DistinctName(int t, int i) {
  // The letter marks the table and the number the place: record 15 of table 2 is "L15".
  return std::string(1, "SNL"[t]) + std::to_string(i);
}
std::int32_t DistinctScore(int t, int i) {
  // The table goes into the top byte and the place into the one below, so a misplaced record or a
  // wrong byte order shows. Record 15 of table 2 has 0x020F0302, stored as 02 03 0F 02.
  return 0x01000000 * t + 0x10000 * i + 0x0302;
}

// 48 records that differ in name and in every byte of the score but the lowest.
std::string DistinctFile() {
  std::string file;
  for (int t = 0; t < 3; ++t) {
    for (int i = 0; i < 16; ++i) {
      const std::string name = DistinctName(t, i);
      file += Record(static_cast<std::uint8_t>(name.size()), name,
                     static_cast<std::uint32_t>(DistinctScore(t, i)));
    }
  }
  return file;
}

std::string Bytes(const EntryRecord& record) {
  return std::string(record.begin(), record.end());
}

EntryRecord AsRecord(std::string_view bytes) {
  EntryRecord r{};
  // Exactly one record's length is copied, so bytes must hold at least 20 characters.
  std::copy_n(bytes.begin(), r.size(), r.begin());
  return r;
}

// Entries

TEST(HiscoreEntry, EncodesTheStoredForm) {
  struct Case {
    const char* what;
    HiscoreEntry entry;
    std::string bytes;
  };
  const Case cases[] = {
      {"the empty entry", HiscoreEntry{}, kEmptyRecord},
      {"a name and a score", NamedEntry("Ann", 0x12345678), Record(3, "Ann", 0x12345678)},
      {"a negative score", NamedEntry("", -2), Record(0, "", 0xFFFFFFFE)},
      {"a full name", NamedEntry("Fifteen letters", 7), Record(15, "Fifteen letters", 7)},
      {"a longer name is cut", NamedEntry("Sixteen letters!", 7), Record(15, "Sixteen letters", 7)},
  };
  for (const Case& c : cases) {
    // Both directions are checked against bytes built without the encoder, so an error made alike
    // in encoding and decoding cannot cancel itself out.
    EXPECT_EQ(Bytes(EncodeEntry(c.entry)), c.bytes) << c.what;
    EXPECT_EQ(DecodeEntry(AsRecord(c.bytes)), c.entry) << c.what;
  }
}

TEST(HiscoreEntry, ARecordTheProgramDidNotWriteGoesBackAsItCame) {
  const std::string& name15 = fixtures::kForeignName;
  const std::vector<std::string> records = {
      Record(200, name15, 0x80000010),
      Record(16, name15, 5),
      Record(2, "abJUNK", 9),  // bytes after the name
      std::string(20, '\xFF'),
  };
  // Decoding must keep the stored length and all 15 name bytes, even those past the length, or a
  // load and save would alter records nobody touched.
  for (const std::string& bytes : records) {
    const HiscoreEntry entry = DecodeEntry(AsRecord(bytes));
    EXPECT_EQ(Bytes(EncodeEntry(entry)), bytes);
  }

  const HiscoreEntry hostile = DecodeEntry(AsRecord(records[0]));
  // The stored length 200 is kept for writing back, while Name() stops at the 15 bytes there are.
  // The score 0x80000010 reads as the signed -2147483632.
  EXPECT_EQ(hostile.nameLength, 200);
  EXPECT_EQ(hostile.Name(), name15);
  EXPECT_EQ(hostile.Score, static_cast<std::int32_t>(0x80000010));
  EXPECT_EQ(DecodeEntry(AsRecord(records[2])).Name(), "ab");

  // A new name leaves nothing of the old bytes behind.
  HiscoreEntry renamed = hostile;
  renamed.SetName("Bo");
  EXPECT_EQ(Bytes(EncodeEntry(renamed)), Record(2, "Bo", 0x80000010));
}

// Tables

TEST(HiscoreTable, StartsEmptyAndMakeEmptyKeepsTheCurrentScore) {
  HiscoreTable table;
  EXPECT_EQ(table.CurrentScore, 0);
  for (const HiscoreEntry& e : table.entries) {
    EXPECT_EQ(e, HiscoreEntry{});
  }
  table.CurrentScore = 42;
  table.entries[3] = NamedEntry("x", 9);
  table.MakeEmpty();
  EXPECT_EQ(table.CurrentScore, 42);
  EXPECT_EQ(table.entries[3], HiscoreEntry{});
}

// A table whose first entries have these scores, named "e0", "e1", ... ; the rest empty.
HiscoreTable TableOf(const std::vector<std::int32_t>& scores) {
  HiscoreTable table;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    table.entries[i] = NamedEntry('e' + std::to_string(i), scores[i]);
  }
  return table;
}

std::vector<std::int32_t> Full(std::int32_t last) {
  std::vector<std::int32_t> scores;
  // Full(10) gives 160, 150 and so on down to 10: sixteen scores, 10 apart.
  for (int i = 15; i >= 0; --i) {
    scores.push_back(last + 10 * i);
  }
  return scores;
}

using Row = std::pair<std::string, std::int32_t>;

std::vector<Row> Rows(const HiscoreTable& table) {
  std::vector<Row> rows;
  for (const HiscoreEntry& e : table.entries) {
    rows.emplace_back(e.Name(), e.Score);
  }
  return rows;
}

// The rows given, then empty ones up to 16.
std::vector<Row> Padded(std::vector<Row> rows) {
  rows.resize(16, Row{"", -1});
  return rows;
}

TEST(HiscoreTable, QualifiesAndInsertsAboveEqualAndLowerScores) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> scores;
    std::int32_t current;
    int place;
    std::vector<Row> after;  // with the new entry filled in as "new"
  };
  std::vector<Row> fullRows;
  for (int i = 0; i < 16; ++i) {
    fullRows.emplace_back('e' + std::to_string(i), 10 + 10 * (15 - i));
  }
  // The new row plus the first 15 old ones make 16; "e15" with 10 points drops off the end.
  std::vector<Row> newBest = {{"new", 1000}};
  newBest.insert(newBest.end(), fullRows.begin(), fullRows.end() - 1);
  std::vector<Row> tieLast = fullRows;
  tieLast[15] = {"new", 10};

  const Case cases[] = {
      {"a tie in the middle",
       {100, 50, 50, 10},
       50,
       1,
       Padded({{"e0", 100}, {"new", 50}, {"e1", 50}, {"e2", 50}, {"e3", 10}})},
      {"a tie with the best", {100}, 100, 0, Padded({{"new", 100}, {"e0", 100}})},
      {"0 points in an empty table", {}, 0, 0, Padded({{"new", 0}})},
      {"below the rest", {100, 50}, 3, 2, Padded({{"e0", 100}, {"e1", 50}, {"new", 3}})},
      {"a new best in a full table", Full(10), 1000, 0, newBest},
      {"a tie with the last of a full table", Full(10), 10, 15, tieLast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HiscoreTable table = TableOf(c.scores);
    table.CurrentScore = c.current;
    // Insert throws when the score does not qualify, so this is asked first.
    ASSERT_TRUE(table.Qualifies());
    const HiscoreEntry before = table.entries[static_cast<std::size_t>(c.place)];
    // Insert moves the entries from the place on down by one and drops the last. In the first
    // case, 50 against 100, 50, 50, 10 gives place 1, above both equal scores, and the caller then
    // writes the new entry there.
    ASSERT_EQ(table.Insert(), c.place);
    // The place keeps its old entry until the name is taken.
    EXPECT_EQ(table.entries[static_cast<std::size_t>(c.place)], before);
    EXPECT_EQ(table.CurrentScore, c.current);
    table.entries[static_cast<std::size_t>(c.place)] = NamedEntry("new", c.current);
    EXPECT_EQ(Rows(table), c.after);
  }
}

TEST(HiscoreTable, ALowerScoreThanAFullTablesLastDoesNotQualify) {
  HiscoreTable table = TableOf(Full(10));
  table.CurrentScore = 9;
  EXPECT_FALSE(table.Qualifies());
  const HiscoreTable before = table;
  int place = -1;
  // The throw comes before the assignment, so place keeps its -1, and the table must be unchanged.
  EXPECT_THROW(place = table.Insert(), std::logic_error);
  EXPECT_EQ(place, -1);
  EXPECT_EQ(table.entries, before.entries);
  table.CurrentScore = 10;
  EXPECT_TRUE(table.Qualifies());
  // A negative last score from a foreign file compares as signed.
  table.entries[15].Score = -5;
  table.CurrentScore = 0;
  // Read as unsigned, -5 would be 4294967291 and 0 would not qualify.
  EXPECT_TRUE(table.Qualifies());
}

// The file

class HiscoreFileTest : public testing::Test {
 protected:
  // The members depend on one another in the order they are declared: here_ uses dir_'s path,
  // faulty_ wraps disk_, and t_ is given a pointer to faulty_. Reordering them could use members
  // not yet built.
  HiscoreFileTest() : here_(dir_.path()), faulty_(disk_), t_(&faulty_) {}

  // The start-up: the file object made, then Load.
  int Start() {
    // Run returns 0 when the body finishes, or the run-time error number when it stops.
    return t_.Run([&] {
      HiscoreFile file(t_.platform, tables_);
      file.Load();
    });
  }
  // Making the object on an existing file leaves the tables alone, so what a test put into tables_
  // is what gets saved. Call it after a file is there.
  int Save() {
    return t_.Run([&] {
      HiscoreFile file(t_.platform, tables_);
      file.Save();
    });
  }
  std::string Error() const { return t_.text.err.str(); }

  TempDir dir_;
  CurrentDirectory here_;
  platform::DiskFileService disk_;
  MemoryFiles faulty_;
  TestPlatform t_;
  HiscoreTables tables_;
};

TEST_F(HiscoreFileTest, TheFirstStartCreatesEmptyTables) {
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    tables_[t].CurrentScore = static_cast<std::int32_t>(t + 5);
    // A different stale place in each of the three tables shows that all of them are cleared.
    tables_[t].entries[t] = NamedEntry("stale", 99);
  }
  ASSERT_EQ(Start(), 0) << Error();
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Tolvo.Scr"});
  const std::string file = dir_.Read("Tolvo.Scr");
  EXPECT_EQ(file.size(), 960u);
  EXPECT_EQ(file, EmptyFile());
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    EXPECT_EQ(tables_[t].CurrentScore, static_cast<std::int32_t>(t + 5));
    for (const HiscoreEntry& e : tables_[t].entries) {
      EXPECT_EQ(e, HiscoreEntry{});
    }
  }
}

TEST_F(HiscoreFileTest, AnExistingFileIsLeftAndLoadedInTableOrder) {
  dir_.Write("Tolvo.Scr", DistinctFile());
  tables_[1].CurrentScore = 77;
  tables_[2].entries[0] = NamedEntry("kept", 1);
  // Here the object is made without Load, which separates finding the file from reading it.
  ASSERT_EQ(t_.Run([&] { HiscoreFile file(t_.platform, tables_); }), 0) << Error();
  // Finding the file changes neither it nor the tables.
  EXPECT_EQ(dir_.Read("Tolvo.Scr"), DistinctFile());
  EXPECT_EQ(tables_[2].entries[0], NamedEntry("kept", 1));

  ASSERT_EQ(Start(), 0) << Error();
  for (int t = 0; t < 3; ++t) {
    for (int i = 0; i < 16; ++i) {
      const HiscoreEntry& e =
          tables_[static_cast<std::size_t>(t)].entries[static_cast<std::size_t>(i)];
      EXPECT_EQ(e.Name(), DistinctName(t, i));
      EXPECT_EQ(e.Score, DistinctScore(t, i));
    }
  }
  EXPECT_EQ(tables_[1].CurrentScore, 77);

  // The current scores are not stored: a save writes back just what was read.
  tables_[0].CurrentScore = 12345;
  ASSERT_EQ(Save(), 0) << Error();
  EXPECT_EQ(dir_.Read("Tolvo.Scr"), DistinctFile());
}

TEST_F(HiscoreFileTest, SaveWritesEveryTable) {
  ASSERT_EQ(Start(), 0) << Error();
  tables_[0].entries[0] = NamedEntry("Ann", 300);
  // An empty name with 0 points is still a real entry: it differs from an empty place by its score
  // bytes, 0 instead of -1.
  tables_[1].entries[15] = NamedEntry("", 0);
  tables_[2].entries[7] = NamedEntry("Bob", 70000);
  ASSERT_EQ(Save(), 0) << Error();
  std::string expected = EmptyFile();
  expected.replace(0, 20, Record(3, "Ann", 300));
  // Records are numbered across the tables: 16 + 15 = 31 is the last of table 1, at byte 620, and
  // 32 + 7 = 39 is the eighth of table 2, at byte 780.
  expected.replace(31 * 20, 20, Record(0, "", 0));
  expected.replace(39 * 20, 20, Record(3, "Bob", 70000));
  EXPECT_EQ(dir_.Read("Tolvo.Scr"), expected);
}

TEST_F(HiscoreFileTest, ALongerFileIsReadAsItsFirst960Bytes) {
  dir_.Write("Tolvo.Scr", DistinctFile() + "X");
  // Reading beyond the 48 records would fail.
  faulty_.FailRead("Tolvo.Scr", 960);
  ASSERT_EQ(Start(), 0) << Error();
  EXPECT_EQ(tables_[2].entries[15].Name(), "L15");
  ASSERT_EQ(Save(), 0) << Error();
  EXPECT_EQ(dir_.Read("Tolvo.Scr"), DistinctFile());
}

TEST_F(HiscoreFileTest, AShortFileStopsWith100AndIsLeftAsItIs) {
  const std::string full = DistinctFile();
  struct Case {
    const char* what;
    std::string content;
  };
  // 940 bytes are 47 whole records, and 959 lack just the last byte of the last score; neither may
  // be accepted as a shorter list.
  const Case cases[] = {
      {"an empty file", ""},
      {"47 records", full.substr(0, 940)},
      {"959 bytes", full.substr(0, 959)},
  };
  for (const Case& c : cases) {
    dir_.Write("Tolvo.Scr", c.content);
    // A fresh platform per case keeps earlier error text out of the exact comparison below.
    TestPlatform t(&disk_);
    HiscoreTables tables;
    EXPECT_EQ(t.Run([&] {
      HiscoreFile file(t.platform, tables);
      file.Load();
    }),
              100)
        << c.what;
    EXPECT_EQ(t.text.err.str(), "Runtime error 100 at LoadHiscores.\n") << c.what;
    EXPECT_EQ(dir_.Read("Tolvo.Scr"), c.content) << c.what;
  }
}

TEST_F(HiscoreFileTest, AForeignRecordIsReadInItsBoundsAndSavedByteForByte) {
  const std::string& name15 = fixtures::kForeignName;
  std::string content = DistinctFile();
  content.replace(0, 20, Record(200, name15, 0x80000010));
  // Record 33 is place 1 of table 2, since 33 = 2 * 16 + 1. Its bytes after "ab" must survive the
  // save too.
  content.replace(33 * 20, 20, Record(2, "abJUNK", 9));
  dir_.Write("Tolvo.Scr", content);
  ASSERT_EQ(Start(), 0) << Error();
  EXPECT_EQ(tables_[0].entries[0].nameLength, 200);
  EXPECT_EQ(tables_[0].entries[0].Name(), name15);
  EXPECT_EQ(tables_[2].entries[1].Name(), "ab");
  ASSERT_EQ(Save(), 0) << Error();
  EXPECT_EQ(dir_.Read("Tolvo.Scr"), content);
}

TEST_F(HiscoreFileTest, AFileThatWillNotOpenStopsAndIsNeverReplaced) {
  struct Case {
    const char* what;
    int status;
    bool readOnly;  // else the open fails with `status`
  };
  const Case cases[] = {
      {"a read-only file", 5, true},
      {"access denied", 5, false},
      {"path not found", 3, false},
      {"too many open files", 4, false},
  };
  for (const Case& c : cases) {
    dir_.Write("Tolvo.Scr", DistinctFile());
    MemoryFiles files(disk_);
    if (c.readOnly) {
      files.MarkReadOnly("Tolvo.Scr");
    } else {
      files.FailOpen("Tolvo.Scr", c.status);
    }
    TestPlatform t(&files);
    HiscoreTables tables;
    // The stop comes while the object is made, before any Load. These failures must not be taken
    // for a missing file, or empty tables would overwrite the scores.
    EXPECT_EQ(t.Run([&] { HiscoreFile file(t.platform, tables); }), c.status) << c.what;
    EXPECT_EQ(t.text.err.str(), "Runtime error " + std::to_string(c.status) + " at EnsureExists.\n")
        << c.what;
    EXPECT_EQ(dir_.Read("Tolvo.Scr"), DistinctFile()) << c.what;
  }
}

TEST_F(HiscoreFileTest, AFailedSaveStopsWith101AndKeepsTheOldFile) {
  struct Case {
    const char* what;
    void (*fault)(MemoryFiles&);
  };
  const Case cases[] = {
      {"a disk full in the middle", [](MemoryFiles& f) { f.FailWrite("Tolvo.Scr", 490); }},
      {"a disk full at once", [](MemoryFiles& f) { f.FailWrite("Tolvo.Scr", 0); }},
      {"a failed close", [](MemoryFiles& f) { f.FailClose("Tolvo.Scr"); }},
  };
  for (const Case& c : cases) {
    dir_.Write("Tolvo.Scr", DistinctFile());
    MemoryFiles faulty(disk_);
    TestPlatform t(&faulty);
    HiscoreTables tables;
    EXPECT_EQ(t.Run([&] {
      HiscoreFile file(t.platform, tables);
      file.Load();
      // Set after Load, so that the start goes through and the fault meets the save.
      c.fault(faulty);
      tables[1].entries[0] = NamedEntry("new", 1);
      file.Save();
    }),
              101)
        << c.what;
    EXPECT_EQ(t.text.err.str(), "Runtime error 101 at SaveHiscores.\n") << c.what;
    // No second file may be left over from the failed save, and the old one keeps its full
    // content.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Tolvo.Scr"}) << c.what;
    EXPECT_EQ(dir_.Read("Tolvo.Scr"), DistinctFile()) << c.what;
  }
}

// A game's new entry in table `table`, as the game fills it in: inserted, then named.
HiscoreEntry Entered(HiscoreTables& tables, std::size_t table, const std::string& name,
                     std::int32_t score) {
  HiscoreTable& t = tables[table];
  // Insert ranks by CurrentScore, so it has to be set first; the score must qualify or Insert
  // throws.
  t.CurrentScore = score;
  HiscoreEntry& entry = t.entries[static_cast<std::size_t>(t.Insert())];
  entry = NamedEntry(name, score);
  return entry;
}

// The file of these tables.
std::string FileOf(const HiscoreTables& tables) {
  std::string file;
  for (const HiscoreTable& t : tables) {
    for (const HiscoreEntry& e : t.entries) {
      file += Bytes(EncodeEntry(e));
    }
  }
  return file;
}

// Two games on one file, the second started before the first saves: each save puts the game's
// new entry into the tables the file holds then, as the game put it into its own.
TEST_F(HiscoreFileTest, ASaveEntersTheNewEntryIntoTheFileAsAnotherGameLeftIt) {
  struct Game {
    std::size_t table;
    std::string name;
    std::int32_t score;
  };
  struct Case {
    const char* what;
    std::vector<std::int32_t> normal;  // the Normal table's scores at the start
    Game first;                        // saves first
    Game second;
    std::vector<Row> savedNormal;  // the tables in the file at the end
    std::vector<Row> savedLarge;
  };
  std::vector<Row> fullRows;  // Full(10) as TableOf names it
  for (int i = 0; i < 16; ++i) {
    fullRows.emplace_back('e' + std::to_string(i), 10 + 10 * (15 - i));
  }
  const auto fullWithLast = [&](Row last) {
    std::vector<Row> rows = fullRows;
    rows[15] = std::move(last);
    return rows;
  };
  std::vector<Row> bothOnTop = {{"Ann", 500}, {"Bob", 300}};
  // Two new rows and the first 14 old ones make 16; e14 with 20 points and e15 with 10 fall off.
  bothOnTop.insert(bothOnTop.end(), fullRows.begin(), fullRows.end() - 2);

  // The second game ranks its entry against tables loaded before the first save, and the file
  // decides again. With Ann's 15 saved, Bob's 12 was good enough for his own table, whose last
  // score was 10, but no longer for the file's, so it is left out without an error. With the
  // scores the other way round, Bob's 15 pushes Ann's 12 out. At 15 each, the later entry goes
  // above its equal and the earlier one falls off.
  const Case cases[] = {
      {"empty tables",
       {},
       {1, "Ann", 50},
       {1, "Bob", 70},
       Padded({{"Bob", 70}, {"Ann", 50}}),
       Padded({})},
      {"a tie: the later save ranks first",
       {},
       {1, "Ann", 50},
       {1, "Bob", 50},
       Padded({{"Bob", 50}, {"Ann", 50}}),
       Padded({})},
      {"between the others",
       {100, 10},
       {1, "Ann", 70},
       {1, "Bob", 20},
       Padded({{"e0", 100}, {"Ann", 70}, {"Bob", 20}, {"e1", 10}}),
       Padded({})},
      {"another mode's table",
       {},
       {1, "Ann", 50},
       {2, "Bob", 70},
       Padded({{"Ann", 50}}),
       Padded({{"Bob", 70}})},
      {"a full table: the other's entry pushes this one out",
       Full(10),
       {1, "Ann", 15},
       {1, "Bob", 12},
       fullWithLast({"Ann", 15}),
       Padded({})},
      {"a full table: this one pushes the other's out",
       Full(10),
       {1, "Ann", 12},
       {1, "Bob", 15},
       fullWithLast({"Bob", 15}),
       Padded({})},
      {"a full table: a tie with the other's at the end",
       Full(10),
       {1, "Ann", 15},
       {1, "Bob", 15},
       fullWithLast({"Bob", 15}),
       Padded({})},
      {"a full table: both kept",
       Full(10),
       {1, "Ann", 500},
       {1, "Bob", 300},
       bothOnTop,
       Padded({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HiscoreTables start;
    start[1] = TableOf(c.normal);
    dir_.Write("Tolvo.Scr", FileOf(start));
    HiscoreTables first;
    HiscoreTables second;
    ASSERT_EQ(t_.Run([&] {
      HiscoreFile firstFile(t_.platform, first);
      firstFile.Load();
      HiscoreFile secondFile(t_.platform, second);
      secondFile.Load();
      for (auto [game, tables, file] : {std::tuple{&c.first, &first, &firstFile},
                                        std::tuple{&c.second, &second, &secondFile}}) {
        const HiscoreEntry entry = Entered(*tables, game->table, game->name, game->score);
        const HiscoreTables shown = *tables;
        file->SaveEntry(game->table, entry);
        // The game's own tables are the ones it shows: the save leaves them as they were.
        EXPECT_EQ(FileOf(*tables), FileOf(shown));
      }
    }),
              0)
        << Error();
    // Read into fresh tables, so the rows checked come from the file and not from either game.
    HiscoreTables saved;
    ASSERT_EQ(t_.Run([&] {
      HiscoreFile file(t_.platform, saved);
      file.Load();
    }),
              0)
        << Error();
    EXPECT_EQ(Rows(saved[0]), Padded({}));
    EXPECT_EQ(Rows(saved[1]), c.savedNormal);
    EXPECT_EQ(Rows(saved[2]), c.savedLarge);
  }
}

// The file read again for a save: a failure there is the run-time error stop at the save, and
// the file stays as it is.
TEST_F(HiscoreFileTest, ASaveWhoseFileCannotBeReadAgainStopsAndKeepsTheFile) {
  struct Case {
    const char* what;
    std::string content;  // the file by the time of the save
    void (*fault)(MemoryFiles&);
    int status;
  };
  const std::string other = DistinctFile();
  const Case cases[] = {
      {"a short file", other.substr(0, 959), [](MemoryFiles&) {}, 100},
      {"an empty file", "", [](MemoryFiles&) {}, 100},
      {"a read error", other, [](MemoryFiles& f) { f.FailRead("Tolvo.Scr", 400); }, 100},
      {"access denied", other, [](MemoryFiles& f) { f.FailOpen("Tolvo.Scr", 5); }, 5},
      {"a read-only file", other, [](MemoryFiles& f) { f.MarkReadOnly("Tolvo.Scr"); }, 5},
      {"too many open files", other, [](MemoryFiles& f) { f.FailOpen("Tolvo.Scr", 4); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The game starts from a good file; the content and the fault are changed between its Load and
    // its save.
    dir_.Write("Tolvo.Scr", EmptyFile());
    MemoryFiles faulty(disk_);
    TestPlatform t(&faulty);
    HiscoreTables tables;
    HiscoreTables shown;
    EXPECT_EQ(t.Run([&] {
      HiscoreFile file(t.platform, tables);
      file.Load();
      const HiscoreEntry entry = Entered(tables, 1, "new", 1);
      shown = tables;
      dir_.Write("Tolvo.Scr", c.content);
      c.fault(faulty);
      file.SaveEntry(1, entry);
    }),
              c.status);
    EXPECT_EQ(t.text.err.str(),
              "Runtime error " + std::to_string(c.status) + " at SaveHiscores.\n");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Tolvo.Scr"});
    EXPECT_EQ(dir_.Read("Tolvo.Scr"), c.content);
    // The game keeps its new entry in memory even though the save failed.
    EXPECT_EQ(FileOf(tables), FileOf(shown));
  }
}

TEST_F(HiscoreFileTest, ASaveWhoseFileHasGoneWritesTheGamesOwnTables) {
  HiscoreTables tables;
  ASSERT_EQ(t_.Run([&] {
    HiscoreFile file(t_.platform, tables);
    file.Load();
    // "old" is put into the tables without a save. It must still appear in the file: with nothing
    // left to merge into, the game's full tables are written, not just the new entry.
    tables[0].entries[0] = NamedEntry("old", 9);
    const HiscoreEntry entry = Entered(tables, 2, "new", 1);
    std::filesystem::remove(dir_.Path("Tolvo.Scr"));
    file.SaveEntry(2, entry);
  }),
            0)
      << Error();
  EXPECT_EQ(dir_.Read("Tolvo.Scr"), FileOf(tables));
}

TEST_F(HiscoreFileTest, AFailedFirstSaveLeavesNoFile) {
  // The first start writes the empty tables, and the fault at byte 100 stops that. A partial file
  // left behind would make the next start fail with 100.
  faulty_.FailWrite("Tolvo.Scr", 100);
  EXPECT_EQ(Start(), 101);
  EXPECT_EQ(Error(), "Runtime error 101 at SaveHiscores.\n");
  EXPECT_TRUE(dir_.Entries().empty());
}

}  // namespace
}  // namespace halloffame
