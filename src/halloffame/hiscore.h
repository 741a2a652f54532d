#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/record_file.h"

namespace halloffame {

inline constexpr int kEntryCount = 16;
inline constexpr std::size_t kMaxNameLength = 15;
inline constexpr std::size_t kRecordSize = 20;
inline constexpr int kTableCount = 3;  // one per play mode
inline constexpr const char* kHiscoreFileName = "Tolvo.Scr";

using EntryRecord = std::array<std::uint8_t, kRecordSize>;

// One place of a table. The name is kept as it is stored: a length byte and 15 name bytes, so
// that a record the program did not write goes back to the file as it came.
struct HiscoreEntry {
  std::uint8_t nameLength = 0;  // above 15 only in a file the program did not write
  std::array<std::uint8_t, kMaxNameLength> nameBytes{};
  std::int32_t Score = -1;  // -1: empty

  // The name's characters, never more than the 15 stored.
  [[nodiscard]] std::string Name() const;
  // At most the first 15 characters; the bytes after the name become 0.
  void SetName(std::string_view name);

  friend bool operator==(const HiscoreEntry&, const HiscoreEntry&) = default;
};

[[nodiscard]] EntryRecord EncodeEntry(const HiscoreEntry& entry);
[[nodiscard]] HiscoreEntry DecodeEntry(std::span<const std::uint8_t, kRecordSize> record);

// The sixteen best scores of one play mode, best first, and the score of the game in progress.
struct HiscoreTable {
  HiscoreTable() { MakeEmpty(); }

  // Every entry becomes empty; CurrentScore stays.
  void MakeEmpty();
  // Whether CurrentScore enters the table: at least the score of the last entry.
  [[nodiscard]] bool Qualifies() const;
  // Makes room for CurrentScore and answers its place p; entry p keeps its old content until
  // the name is taken. A table that does not qualify has no place for it: that is a program
  // fault (std::logic_error), and nothing moves.
  [[nodiscard]] int Insert();

  std::int32_t CurrentScore = 0;
  std::array<HiscoreEntry, kEntryCount> entries;
};

using HiscoreTables = std::array<HiscoreTable, kTableCount>;

// The hiscore file "Tolvo.Scr": the three tables, Small, Normal, Large, 16 records each.
class HiscoreFile {
 public:
  // Makes sure the file exists (EnsureExists).
  HiscoreFile(platform::Platform& platform, HiscoreTables& tables);

  // Creates the file with empty tables when there is no such file. A file that is there but
  // cannot be opened is the run-time error stop with that open's error: it is never replaced.
  void EnsureExists();
  // Reads the first 48 records into the tables.
  void Load();
  // Writes the 48 records; the old file stays whole until the new one is complete.
  void Save();
  // Saves a game's new entry in table `table`: into the tables the file holds now, which
  // another game may have saved since this one loaded, by the same rule as Insert (a file
  // that is gone gets this game's tables). This game's own tables stay as they are.
  void SaveEntry(std::size_t table, const HiscoreEntry& entry);

  const std::string name = kHiscoreFileName;

 private:
  // The 48 records from the open `file` into `tables`; closes it.
  static void Read(platform::RecordFile& file, HiscoreTables& tables, const char* place);
  void Write(const HiscoreTables& tables);

  platform::Platform& platform_;
  HiscoreTables& tables_;
};

}  // namespace halloffame
