// The hiscore file as the game reads it, its screens, a new entry typed with the input's keys,
// and the save read back.
//
// Input: part 1 is the play mode (its first byte, modulo 3), the score of the game (the next
// four bytes, low byte first) and the keys typed for the name (the rest); Enter is pressed after
// them. Part 2 is the file Tolvo.Scr; without a part 2 there is no such file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/hiscore_screens.h"
#include "game/keyboard.h"
#include "game/rules/game_settings.h"
#include "game/rules/playfield.h"
#include "game/screen.h"
#include "halloffame/hiscore.h"
#include "platform/dos_errors.h"

namespace {

using fuzzing::Bytes;
using halloffame::HiscoreTable;

constexpr std::size_t kFileSize =
    halloffame::kTableCount * halloffame::kEntryCount * halloffame::kRecordSize;

// The name the entry ought to take from `keys`: its own model of the line editing.
std::string TypedName(std::span<const std::uint8_t> keys) {
  std::string text;
  std::size_t p = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::uint8_t code = keys[i];
    if (code == 0) {
      if (i + 1 == keys.size()) {
        break;
      }
      const std::uint8_t scan = keys[++i];
      code = scan == 75   ? game::kCursorLeft
             : scan == 77 ? game::kCursorRight
             : scan == 71 ? game::kHome
             : scan == 79 ? game::kEnd
             : scan == 83 ? game::kDelete
             : scan == 72 ? game::kCursorUp
             : scan == 80 ? game::kCursorDown
                          : scan;
    }
    if (code == game::kEnter) {
      break;
    } else if (code == game::kCursorLeft) {
      p -= p > 0 ? 1 : 0;
    } else if (code == game::kCursorRight) {
      p += p < text.size() ? 1 : 0;
    } else if (code == game::kHome) {
      p = 0;
    } else if (code == game::kEnd) {
      p = text.size();
    } else if (code == game::kDelete) {
      if (p < text.size()) {
        text.erase(p, 1);
      }
    } else if (code == game::kBackspace) {
      if (p > 0) {
        text.erase(--p, 1);
      }
    } else if (code >= 32 && code <= 128 && text.size() < game::kMaxTextLength) {
      text.insert(p++, 1, static_cast<char>(code));
    }
  }
  return text;
}

Bytes EmptyFile() {
  Bytes file;
  for (std::size_t i = 0; i < halloffame::kTableCount * halloffame::kEntryCount; ++i) {
    const halloffame::EntryRecord record = halloffame::EncodeEntry({});
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzzing::SplitParts(data, size);
  const std::span<const std::uint8_t> head = parts[0];
  const std::size_t mode = head.empty() ? 0 : head[0] % 3;
  std::uint32_t score = 0;
  for (std::size_t i = 1; i < 5 && i < head.size(); ++i) {
    score |= std::uint32_t{head[i]} << (8 * (i - 1));
  }
  const auto keys = head.size() > 5 ? head.subspan(5) : std::span<const std::uint8_t>{};

  fuzzing::FuzzMachine m;
  const std::string name = halloffame::kHiscoreFileName;
  const bool given = parts.size() > 1;
  const Bytes file = given ? fuzzing::ToBytes(parts[1]) : EmptyFile();
  if (given) {
    m.files.Put(name, file);
  }
  // The name entry drops what was typed before it, so the name comes once it waits.
  fuzzing::PressKeys(m.keys, keys, true);
  m.keys.PressLater(platform::KeyStroke::Char(game::kEnter));

  game::rules::GameSettings settings;
  settings.InitSettings();
  settings.SelectMode(game::rules::ModeAt(mode));
  game::rules::Playfield playfield(settings, m.platform.random);
  halloffame::HiscoreTables tables;
  const int status = platform::RunProgram(m.platform, [&] {
    halloffame::HiscoreFile hiscores(m.platform, tables);
    // A missing file is made with empty tables; one that is there stays as it is.
    FUZZ_CHECK(*m.files.Find(name) == file);
    hiscores.Load();

    // A record goes back to the file as it came, whatever it holds.
    hiscores.Save();
    FUZZ_CHECK(std::equal(file.begin(), file.begin() + kFileSize, m.files.Find(name)->begin(),
                          m.files.Find(name)->end()));

    game::Screen screen(m.platform.graphics, m.platform.random, fuzzing::DefaultPictures(),
                        settings, playfield);
    game::Keyboard keyboard(m.platform.keyboard);
    for (std::size_t k = 0; k < tables.size(); ++k) {
      game::ShowList(screen, tables[k], game::rules::ModeAt(k));
    }
    HiscoreTable& table = tables[mode];
    table.CurrentScore = static_cast<std::int32_t>(score);
    game::ShowScore(screen, table);

    const HiscoreTable old = table;
    if (table.Qualifies()) {
      const int p = game::EnterScore(screen, keyboard, table, game::rules::ModeAt(mode));
      FUZZ_CHECK(p >= 0 && p < halloffame::kEntryCount);
      const auto at = static_cast<std::size_t>(p);
      // Below the better scores, above the ones it equals or beats.
      FUZZ_CHECK(p == 0 || old.entries[at - 1].Score > table.CurrentScore);
      for (std::size_t i = 0; i < halloffame::kEntryCount; ++i) {
        if (i < at) {
          FUZZ_CHECK(table.entries[i] == old.entries[i]);
          continue;
        }
        FUZZ_CHECK(old.entries[i].Score <= table.CurrentScore);
        if (i > at) {
          FUZZ_CHECK(table.entries[i] == old.entries[i - 1]);
        }
      }
      const std::string typed = TypedName(keys);
      FUZZ_CHECK(table.entries[at].Name() == typed);
      FUZZ_CHECK(table.entries[at].nameLength == typed.size());
      FUZZ_CHECK(table.entries[at].Score == table.CurrentScore);
    } else {
      FUZZ_CHECK(table.entries == old.entries);
    }
    hiscores.Save();

    // The saved file reads back as the tables.
    halloffame::HiscoreTables reread;
    halloffame::HiscoreFile again(m.platform, reread);
    again.Load();
    for (std::size_t k = 0; k < tables.size(); ++k) {
      FUZZ_CHECK(reread[k].entries == tables[k].entries);
    }
    FUZZ_CHECK(m.files.Find(name)->size() == kFileSize);
    return 0;
  });
  // A file shorter than its 48 records is the run-time error stop.
  FUZZ_CHECK(status == (file.size() < kFileSize ? platform::kReadPastEnd : 0));
  return 0;
}
