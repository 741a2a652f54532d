#pragma once

#include <cstdint>

#include "game/screen.h"
#include "pictures/picture.h"
#include "platform/platform.h"
#include "platform/record_file.h"

namespace game {

inline constexpr const char* kTitleFile = "Tolvo.ttl";
inline constexpr const char* kGlyphFile = "Tolvo.chr";

// Gives `slot` a block of n + 1 bytes and reads n bytes into it, one at a time, from `file`,
// which is open and stays so; the block's last byte is never read or written.
void ReadPictureBlock(platform::RecordFile& file, pictures::Picture& slot, std::uint16_t n);

// Reads the game's pictures from the current directory: the title, the seven stones (then the
// title screen goes up) and the 97 glyphs. Any failure is a run-time error stop.
void LoadResources(platform::Platform& platform, Screen& screen, pictures::GamePictures& pictures);

}  // namespace game
