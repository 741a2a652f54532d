#include "platform/machine/touch_keys.h"

#include "platform/machine/key_names.h"
#include "platform/scan_codes.h"

namespace platform::machine {

namespace {

bool IsDirection(KeyStroke key) {
  return key.character == 0 && (key.scanCode == scan::kUp || key.scanCode == scan::kDown ||
                                key.scanCode == scan::kLeft || key.scanCode == scan::kRight);
}

// A button's number for the held key: its key's two bytes, so each key is a source of its own.
int SourceOf(KeyStroke key) {
  return key.character << 8 | key.scanCode;
}

}  // namespace

int TouchKeys::Button(std::string_view name, bool down, std::int64_t nowNs, KeyBuffer& buffer) {
  const std::optional<KeyStroke> key = KeyNamed(name);
  if (!key) {
    return 0;
  }
  if (!down) {
    held_.Release(SourceOf(*key));
    return 0;
  }
  held_.Press(SourceOf(*key), *key, IsDirection(*key), nowNs, buffer);
  return 1;
}

}  // namespace platform::machine
