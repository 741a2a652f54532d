/*
 * Keeps the best scores in memory and in a file of fixed-size records without a header, so a
 * record's place in the file alone tells its table and rank. Loading goes through Read and
 * DecodeEntry, saving through Write and EncodeEntry, and both walk table by table, best entry
 * first. Constructing a HiscoreFile makes sure the file exists but does not read an existing one;
 * Load does that. SaveEntry merges one new entry into what the file holds at that moment.
 */
#include "halloffame/hiscore.h"

#include <algorithm>
#include <stdexcept>

#include "platform/dos_errors.h"
#include "platform/record_file.h"

namespace halloffame {

namespace {

constexpr const char* kEnsurePlace = "EnsureExists";
constexpr const char* kLoadPlace = "LoadHiscores";
constexpr const char* kSavePlace = "SaveHiscores";

}  // namespace

std::string HiscoreEntry::Name() const {
  const std::size_t length = std::min<std::size_t>(nameLength, kMaxNameLength);
  return std::string(nameBytes.begin(), nameBytes.begin() + static_cast<std::ptrdiff_t>(length));
}

void HiscoreEntry::SetName(std::string_view name) {
  const std::size_t length = std::min(name.size(), kMaxNameLength);
  nameLength = static_cast<std::uint8_t>(length);
  // Without this the tail of a longer earlier name would remain, go into the file and make equal
  // names compare as different.
  nameBytes.fill(0);
  std::copy_n(name.begin(), length, nameBytes.begin());
}

// Byte 0 is the name length, bytes 1 to 15 the name, and bytes 16 to 19 the score, lowest byte
// first. A score of 300 is stored as 44, 1, 0, 0, and the -1 of an empty entry as four bytes of
// 255.
EntryRecord EncodeEntry(const HiscoreEntry& entry) {
  EntryRecord record{};
  record[0] = entry.nameLength;
  std::copy(entry.nameBytes.begin(), entry.nameBytes.end(), record.begin() + 1);
  const auto score = static_cast<std::uint32_t>(entry.Score);
  for (std::size_t i = 0; i < 4; ++i) {
    record[1 + kMaxNameLength + i] = static_cast<std::uint8_t>(score >> (8 * i));
  }
  return record;
}

HiscoreEntry DecodeEntry(std::span<const std::uint8_t, kRecordSize> record) {
  HiscoreEntry entry;
  // Taken as it stands, even above 15; Name does the limiting.
  entry.nameLength = record[0];
  std::copy_n(record.begin() + 1, kMaxNameLength, entry.nameBytes.begin());
  std::uint32_t score = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Widened before the shift: a byte would be promoted to int, and shifting it by 24 could run
    // into the sign bit.
    score |= std::uint32_t{record[1 + kMaxNameLength + i]} << (8 * i);
  }
  entry.Score = static_cast<std::int32_t>(score);
  return entry;
}

void HiscoreTable::MakeEmpty() {
  entries.fill(HiscoreEntry{});
}

bool HiscoreTable::Qualifies() const {
  // The table is sorted, so the last entry is the lowest. Empty entries hold -1, so even a score
  // of 0 enters a table that is not full.
  return CurrentScore >= entries[kEntryCount - 1].Score;
}

int HiscoreTable::Insert() {
  if (!Qualifies()) {
    throw std::logic_error("Insert: the score does not enter the table");
  }
  // On a tie the new score goes above the older one.
  int k = kEntryCount - 1;
  // With 500, 300, 300 at the top and a new 300, the walk up stops at 500 and the place is 1. As
  // the score qualifies, at least one step is taken and the place is within the table.
  while (k >= 0 && entries[static_cast<std::size_t>(k)].Score <= CurrentScore) {
    --k;
  }
  const int p = k + 1;
  // Moves from the end so that each entry is copied before it is overwritten; the last one drops
  // out.
  for (int i = kEntryCount - 1; i > p; --i) {
    entries[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i - 1)];
  }
  return p;
}

HiscoreFile::HiscoreFile(platform::Platform& platform, HiscoreTables& tables)
    : platform_(platform), tables_(tables) {
  EnsureExists();
}

void HiscoreFile::EnsureExists() {
  platform::RecordFile file(platform_, name, kRecordSize);
  const int error = file.TryReset();
  if (error == platform::kNoError) {
    file.Close(kEnsurePlace);
    return;
  }
  // Only a missing file is made anew: one that is there but will not open keeps its scores.
  if (error != platform::kFileNotFound) {
    // The steps below count on this call not returning, as they empty the tables and write the
    // file.
    platform_.RuntimeError(error, kEnsurePlace);
  }
  // These are the caller's tables, so scores held in memory are cleared too.
  for (HiscoreTable& table : tables_) {
    table.MakeEmpty();
  }
  Save();
}

void HiscoreFile::Load() {
  platform::RecordFile file(platform_, name, kRecordSize);
  file.Reset(kLoadPlace);
  Read(file, tables_, kLoadPlace);
}

void HiscoreFile::Read(platform::RecordFile& file, HiscoreTables& tables, const char* place) {
  EntryRecord record{};
  for (HiscoreTable& table : tables) {
    for (HiscoreEntry& entry : table.entries) {
      file.Read(record, place);
      entry = DecodeEntry(record);
    }
  }
  file.Close(place);
}

void HiscoreFile::Save() {
  Write(tables_);
}

void HiscoreFile::SaveEntry(std::size_t table, const HiscoreEntry& entry) {
  // Another game may have saved since this one loaded: its entries stay, and this entry goes
  // in among them as it went into this game's own table.
  platform::RecordFile file(platform_, name, kRecordSize);
  const int error = file.TryReset();
  if (error == platform::kFileNotFound) {
    // Writes this game's tables as they are, so the caller must have put the entry into them
    // already.
    Save();
    return;
  }
  if (error != platform::kNoError) {
    platform_.RuntimeError(error, kSavePlace);
  }
  HiscoreTables current;
  // Read also closes the file, so Write can open the same name again.
  Read(file, current, kSavePlace);
  // A table number out of range throws here, before anything is written.
  HiscoreTable& into = current.at(table);
  into.CurrentScore = entry.Score;
  // The score may no longer qualify: if the last place now holds 900, an entry of 700 is left out.
  // Asking first also keeps Insert from throwing.
  if (into.Qualifies()) {
    into.entries[static_cast<std::size_t>(into.Insert())] = entry;
  }
  Write(current);
}

void HiscoreFile::Write(const HiscoreTables& tables) {
  platform::RecordFile file(platform_, name, kRecordSize);
  file.Rewrite(kSavePlace);
  for (const HiscoreTable& table : tables) {
    for (const HiscoreEntry& entry : table.entries) {
      file.Write(EncodeEntry(entry), kSavePlace);
    }
  }
  file.Close(kSavePlace);
}

}  // namespace halloffame
