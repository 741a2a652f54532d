#include "soak/scripts.h"

#include "halloffame/hiscore.h"

namespace soak {

namespace {

constexpr int kTableEntries = 16;
constexpr int kStartRows = 14;
constexpr int kPictureSide = 19;

// One key and a wait until the program reads the next: keys typed ahead of a program that
// clears its keyboard would be lost.
std::string Key(const std::string& name) {
  return "key " + name + "\nsync\n";
}

std::string Keys(const std::vector<std::string>& names) {
  std::string keys;
  for (const std::string& name : names) {
    keys += Key(name);
  }
  return keys;
}

// Games started with a full pit end at once; every one enters its table, which is empty at
// first (16 per mode, then the next mode), under a name of its own so that each save differs.
std::string GameScript(int saves, bool end) {
  std::string script = "sync\n" + Key("down");
  for (int i = 0; i < kStartRows; ++i) {
    script += Key("right");
  }
  script += Key("up");
  // Normal first (the menu's own choice), then Small, then Large.
  const char* const modes[] = {"N", "S", "L"};
  for (int game = 0; game < saves; ++game) {
    const int mode = game / kTableEntries;
    if (game > 0 && game % kTableEntries == 0) {
      script += Keys({"down", "down", "down"});
      script += mode == 1 ? Keys({"left"}) : Keys({"right", "right"});
      script += Keys({"up", "up", "up"});
    }
    script += "key enter\nsync\ntype " + std::string(modes[mode]) +
              std::to_string(game % kTableEntries + 1) + "\nkey enter\nsync\n";
  }
  return end ? script + "key esc\n" : script;
}

// Each save follows a new colour put into the next pixel, along the rows back and forth.
std::string PictureScript(int saves, bool end) {
  std::string script = "sync\n";
  for (int i = 0; i < saves; ++i) {
    script += Keys({"+", "space", "s"});
    const bool rowEnd = i % kPictureSide == kPictureSide - 1;
    const bool forward = (i / kPictureSide) % 2 == 0;
    script += Key(rowEnd ? "down" : forward ? "right" : "left");
  }
  return end ? script + "key esc\n" : script;
}

// Each save follows a note raised by 10 Hz and shortened by 1 ms, note after note; the number
// of notes, and so the file's length, stays.
std::string TuneScript(int saves, bool end) {
  std::string script = "sync\n";
  for (int i = 0; i < saves; ++i) {
    script += Keys({"up", "left", "s", "pgdn"});
  }
  return end ? script + "key esc\n" : script;
}

}  // namespace

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"tolvo", halloffame::kHiscoreFileName, false, true, "", GameScript},
      {"picedit", "Tolvo.p3", true, false, "Tolvo.p3", PictureScript},
      {"tuneedit", "Tolvo.T2", true, false, "Tolvo.T2", TuneScript},
  };
  return programs;
}

}  // namespace soak
