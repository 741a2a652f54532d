/*
 * Builds the data files in memory as lists of name and bytes, and writes such a list into a
 * directory. Generating and writing are separate, so the lists can be inspected or compared
 * without touching the disk.
 */
#include "mkassets/asset_files.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "mkassets/font.h"
#include "mkassets/stones.h"
#include "mkassets/title.h"
#include "mkassets/tunes.h"
#include "music/note.h"
#include "music/tune_set.h"
#include "pictures/picture.h"
#include "platform/record_file.h"

namespace assets {

std::vector<AssetFile> PictureFiles() {
  std::vector<AssetFile> files;
  for (int k = 1; k <= kStoneCount; ++k) {
    files.push_back({"Tolvo.p" + std::to_string(k), PictureRecord(Stone(k))});
  }
  AssetFile font{"Tolvo.chr", {}};
  // Glyph records are joined in code order with no index, so a glyph is found by position alone:
  // 'A' (65) is 33 places after the space and starts at 33 * 95 = 3135.
  for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
    const std::vector<std::uint8_t> record = PictureRecord(Glyph(code));
    font.bytes.insert(font.bytes.end(), record.begin(), record.end());
  }
  files.push_back(std::move(font));
  files.push_back({"Tolvo.ttl", PictureRecord(Title())});
  return files;
}

std::vector<AssetFile> TuneFiles() {
  std::vector<AssetFile> files;
  const auto tunes = Tunes();
  for (int k = 1; k <= music::kTuneCount; ++k) {
    files.push_back({music::TuneFileName(k), music::EncodeNotes(tunes[k - 1])});
  }
  return files;
}

std::vector<AssetFile> AssetFiles() {
  std::vector<AssetFile> files = PictureFiles();
  for (AssetFile& file : TuneFiles()) {
    files.push_back(std::move(file));
  }
  return files;
}

int WriteAssetFiles(platform::Platform& platform, std::span<const AssetFile> files) {
  const std::string& dir = platform.argument;
  // Tested before the directory check, which would also reject an empty name but with the other
  // message.
  if (dir.empty()) {
    platform.text.WriteErrorLine("usage: mkassets DIR");
    return 1;
  }
  // With an error_code, is_directory returns false when the path cannot be examined, where the
  // other overload would throw.
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    platform.text.WriteErrorLine("mkassets: no directory " + dir);
    return 1;
  }
  for (const AssetFile& file : files) {
    const std::string path = (std::filesystem::path(dir) / file.name).string();
    platform::RecordFile out(platform, path, 1);
    // The label given to each step names it in a run-time error. Such a stop ends the loop,
    // leaving the files already written in place.
    out.Rewrite("create " + file.name);
    pictures::WriteRecordBytes(out, file.bytes, "write " + file.name);
    out.Close("close " + file.name);
  }
  return 0;
}

}  // namespace assets
