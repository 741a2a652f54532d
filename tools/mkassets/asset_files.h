#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace assets {

// A file the tool makes: its name in the target directory and its bytes.
struct AssetFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The picture files: the stones Tolvo.p1..p7, the font Tolvo.chr and the title Tolvo.ttl.
std::vector<AssetFile> PictureFiles();

// The tune files Tolvo.T1..T9, in the game's note records.
std::vector<AssetFile> TuneFiles();

// Every file the tool makes: the picture files, then the tune files.
std::vector<AssetFile> AssetFiles();

// The tool's body: writes `files` into the directory named by the platform's argument, as
// files of one-byte records. No directory (or none given) is status 1 with a message on the
// text screen's error line; a failed write is the run-time error stop.
int WriteAssetFiles(platform::Platform& platform, std::span<const AssetFile> files);

}  // namespace assets
