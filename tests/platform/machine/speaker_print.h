#pragma once

#include <ostream>

#include "platform/machine/speaker_queue.h"

namespace platform::machine {

// Speaker events as the test reports show them.
inline void PrintTo(const SpeakerEvent& e, std::ostream* os) {
  *os << "{frame " << e.frame << ", divisor " << e.divisor << "}";
}

}  // namespace platform::machine
