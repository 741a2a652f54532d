// The headless runner's key scripts: any text either parses or is refused with the line it
// failed on, and what parses says the same when written out in the script's own items again.
//
// Input: the script's text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/headless/script.h"

namespace {

using platform::headless::Script;
using platform::headless::ScriptItem;

constexpr std::uint64_t kLongestWait = 1'000'000'000'000;

bool operator==(const ScriptItem& a, const ScriptItem& b) {
  return a.kind == b.kind && a.offset == b.offset && a.key == b.key && a.shotName == b.shotName &&
         a.pointer == b.pointer;
}

// The script written with `wait`, `sync`, `key code N`, `key ext N`, `shot NAME`, `click X Y`
// and `drag X Y` only.
std::string Written(const Script& script) {
  std::string text;
  std::uint64_t offset = 0;
  for (const ScriptItem& item : script.items) {
    FUZZ_CHECK(item.offset >= offset);
    // One wait takes at most kLongestWait.
    while (item.offset > offset) {
      const std::uint64_t step = std::min(item.offset - offset, kLongestWait);
      text += "wait " + std::to_string(step) + "\n";
      offset += step;
    }
    switch (item.kind) {
      case ScriptItem::Kind::kSync:
        text += "sync\n";
        offset = 0;
        break;
      case ScriptItem::Kind::kShot:
        // The comment keeps a name's last character, even a carriage return.
        text += "shot " + item.shotName + " #\n";
        break;
      case ScriptItem::Kind::kKey:
        text += item.key.character != 0 ? "key code " + std::to_string(item.key.character)
                                        : "key ext " + std::to_string(item.key.scanCode);
        text += "\n";
        break;
      case ScriptItem::Kind::kPointer:
        text += (item.pointer.kind == platform::PointerEvent::Kind::kPress ? "click " : "drag ") +
                std::to_string(item.pointer.x) + " " + std::to_string(item.pointer.y) + "\n";
        break;
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  std::string error;
  if (!platform::headless::ParseScript(text, script, error)) {
    FUZZ_CHECK(error.starts_with("line "));
    return 0;
  }
  FUZZ_CHECK(error.empty());
  for (const ScriptItem& item : script.items) {
    if (item.kind == ScriptItem::Kind::kShot) {
      // A shot is a file in the shots directory, never one elsewhere.
      FUZZ_CHECK(!item.shotName.empty());
      FUZZ_CHECK(item.shotName.find('/') == std::string::npos);
    }
    if (item.kind == ScriptItem::Kind::kKey) {
      FUZZ_CHECK(item.key.character == 0 || item.key.scanCode == 0);
    }
    if (item.kind == ScriptItem::Kind::kPointer &&
        item.pointer.kind == platform::PointerEvent::Kind::kPress) {
      // A click on the screen, always.
      FUZZ_CHECK(item.pointer.x >= 0 && item.pointer.x < 640);
      FUZZ_CHECK(item.pointer.y >= 0 && item.pointer.y < 480);
    }
    if (item.kind == ScriptItem::Kind::kPointer &&
        item.pointer.kind == platform::PointerEvent::Kind::kDrag) {
      // A drag may leave the screen, not the coordinates' range.
      FUZZ_CHECK(item.pointer.x >= -32768 && item.pointer.x <= 32767);
      FUZZ_CHECK(item.pointer.y >= -32768 && item.pointer.y <= 32767);
    }
  }

  const std::string written = Written(script);
  Script again;
  FUZZ_CHECK(platform::headless::ParseScript(written, again, error));
  FUZZ_CHECK(again.items.size() == script.items.size());
  for (std::size_t i = 0; i < script.items.size(); ++i) {
    FUZZ_CHECK(again.items[i] == script.items[i]);
  }
  return 0;
}
