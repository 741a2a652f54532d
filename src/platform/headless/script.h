#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine/key_names.h"
#include "platform/pointer.h"

namespace platform::headless {

// One step of a key script. Keys and shots happen `offset` milliseconds after the start of
// their stretch: the start of the run, or the moment a `sync` was met. A sync's offset is the
// waits before it: it is not met before then. A pointer item is the mouse's: `click X Y`
// presses the left button at framebuffer pixel (X, Y), `drag X Y` moves there with it held
// (off the screen too).
struct ScriptItem {
  enum class Kind { kKey, kShot, kSync, kPointer };
  Kind kind = Kind::kKey;
  std::uint64_t offset = 0;
  int line = 0;  // where it stands in the script, for the runner's reports
  KeyStroke key;
  std::string shotName;
  PointerEvent pointer;
};

struct Script {
  std::vector<ScriptItem> items;
};

// Parses a key script; on a fault answers false with "line N: what" in `error`.
bool ParseScript(std::string_view text, Script& script, std::string& error);

// The key a script's NAME stands for: a single character, a key's name (`enter`, `f1`,
// `ctrl+a`, ...). `code N` and `ext N` are two words and are parsed by ParseScript.
inline std::optional<KeyStroke> KeyByName(std::string_view name) {
  return machine::KeyNamed(name);
}

}  // namespace platform::headless
