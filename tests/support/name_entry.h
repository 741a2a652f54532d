#pragma once

#include <cstdint>
#include <string_view>

#include "halloffame/hiscore.h"

namespace testing_support {

// A hall of fame entry of this name (cut to the name's room) and score.
inline halloffame::HiscoreEntry NamedEntry(std::string_view name, std::int32_t score) {
  halloffame::HiscoreEntry e;
  e.SetName(name);
  e.Score = score;
  return e;
}

}  // namespace testing_support
