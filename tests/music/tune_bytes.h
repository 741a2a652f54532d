#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/note.h"

namespace music::fixtures {

// The bytes of a tune file holding `notes`.
inline std::string FileBytes(const std::vector<Note>& notes) {
  const std::vector<std::uint8_t> bytes = EncodeNotes(notes);
  return {bytes.begin(), bytes.end()};
}

}  // namespace music::fixtures
