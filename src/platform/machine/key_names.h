#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace platform::machine {

// The BIOS key a name stands for: a single character ("p", "+"), a key's name ("enter", "esc",
// "space", "up", "pgdn", "ins", "del", "f1".."f12", "ctrl+a"...). The headless runner's scripts
// and the page's touch buttons name keys so.
std::optional<KeyStroke> KeyNamed(std::string_view name);

}  // namespace platform::machine
