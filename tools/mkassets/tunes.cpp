#include "mkassets/tunes.h"

#include <cstdint>

namespace assets {

namespace {

// Equal temperament from A4 = 440 Hz, rounded to whole hertz.
constexpr std::uint16_t kG4 = 392;
constexpr std::uint16_t kC5 = 523;
constexpr std::uint16_t kD5 = 587;
constexpr std::uint16_t kE5 = 659;
constexpr std::uint16_t kF5 = 698;
constexpr std::uint16_t kFs5 = 740;
constexpr std::uint16_t kG5 = 784;
constexpr std::uint16_t kA5 = 880;
constexpr std::uint16_t kB5 = 988;
constexpr std::uint16_t kC6 = 1047;
constexpr std::uint16_t kD6 = 1175;
constexpr std::uint16_t kE6 = 1319;
constexpr std::uint16_t kF6 = 1397;
constexpr std::uint16_t kG6 = 1568;
constexpr std::uint16_t kA6 = 1760;
constexpr std::uint16_t kC7 = 2093;

}  // namespace

std::array<std::vector<music::Note>, music::kTuneCount> Tunes() {
  // {pitch, milliseconds}; a held last note rounds each one off.
  return {{
      // 1: a major arpeggio up.
      {{kC5, 50}, {kE5, 50}, {kG5, 50}, {kC6, 110}},
      // 2: a little fanfare from below.
      {{kG4, 60}, {kC5, 60}, {kE5, 60}, {kG5, 60}, {kE5, 40}, {kG5, 140}},
      // 3: a trill that jumps out at the top.
      {{kE6, 25}, {kF6, 25}, {kE6, 25}, {kF6, 25}, {kE6, 25}, {kG6, 100}},
      // 4: down the chord and back up.
      {{kC6, 60}, {kG5, 60}, {kE5, 60}, {kG5, 60}, {kC6, 120}},
      // 5: a quick chirp in A minor.
      {{kA5, 30}, {kC6, 30}, {kE6, 30}, {kA6, 120}},
      // 6: skipping up in D.
      {{kD5, 70}, {kFs5, 70}, {kA5, 70}, {kD6, 70}, {kA5, 50}, {kD6, 150}},
      // 7: a run up the scale.
      {{kC5, 40}, {kD5, 40}, {kE5, 40}, {kF5, 40}, {kG5, 40}, {kA5, 40}, {kB5, 40}, {kC6, 120}},
      // 8: hops in F.
      {{kF5, 80}, {kA5, 40}, {kC6, 80}, {kA5, 40}, {kF6, 160}},
      // 9: sparkles falling and rising again.
      {{kC7, 30}, {kG6, 30}, {kE6, 30}, {kC6, 30}, {kE6, 30}, {kG6, 30}, {kC7, 120}},
  }};
}

}  // namespace assets
