#pragma once

#include <array>
#include <vector>

#include "music/note.h"
#include "music/tune_set.h"

namespace assets {

// The game's tunes, Tolvo.T1..T9 in order: short, bright jingles for the countdown and for each
// removal cycle. The game waits while one plays, so each is over in well under a second.
std::array<std::vector<music::Note>, music::kTuneCount> Tunes();

}  // namespace assets
