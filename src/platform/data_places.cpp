/*
 * Works out where the game's files live and opens plain file names there. PlaceSources gathers the
 * environment and the executable's directory, FindDataPlaces turns them into one user place and an
 * ordered list of installed ones, and PlacedFileService applies that list on each open through the
 * inner service. Reads search the places in order, while the writing modes go to the user place
 * alone.
 */
#include "platform/data_places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/dos_errors.h"

namespace platform {

const std::string_view kInstalledDataFromProgram = TOLVO_DATA_FROM_PROGRAM;

namespace {

constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

bool IsAbsolute(const std::optional<std::string>& path) {
  return path && !path->empty() && path->front() == '/';
}

// `base`/`rest`, with "." and ".." taken out; no trailing slash.
std::string Join(const std::string& base, std::string_view rest) {
  // The normalizing is textual and does not look at the disk. "/usr/local/bin" with
  // "../share/tolvo" becomes "/usr/local/share/tolvo", spelled just as the entry from the default
  // list, so the duplicate test in FindDataPlaces can match the two.
  std::string joined = (std::filesystem::path(base) / rest).lexically_normal().string();
  while (joined.size() > 1 && joined.back() == '/') {
    joined.pop_back();
  }
  return joined;
}

// Makes `path` and the folders above it that are missing; best effort, as opening the file in
// it then gives the error a missing or unwritable folder gives.
void MakeFolders(const std::string& path) {
  // The search starts at 1 to pass over the root slash. For "/a/b" it makes "/a", then finds no
  // further slash and makes the whole path, parents always before children.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
      mkdir(folder.c_str(), 0700);
    }
    if (slash == std::string::npos) {
      return;
    }
  }
}

}  // namespace

PlaceSources PlaceSources::OfProcess() {
  PlaceSources sources;
  sources.home = Variable("HOME");
  sources.dataHome = Variable("XDG_DATA_HOME");
  sources.dataDirs = Variable("XDG_DATA_DIRS");
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.is_absolute()) {
    sources.programDir = exe.parent_path().string();
  }
  return sources;
}

DataPlaces FindDataPlaces(const PlaceSources& sources) {
  DataPlaces places;
  struct stat st {};
  // Present in any form: a title that will not open still stops the game here, as it always did.
  if (lstat(std::string(kDataSetMark).c_str(), &st) == 0) {
    return places;
  }
  places.here = false;
  // A relative or empty XDG_DATA_HOME counts as unset and falls through to HOME; if that is no
  // better, the user place stays empty.
  if (IsAbsolute(sources.dataHome)) {
    places.user = Join(*sources.dataHome, kDataFolder);
  } else if (IsAbsolute(sources.home)) {
    places.user = Join(*sources.home, ".local/share/" + std::string(kDataFolder));
  }
  // Drops repeats while keeping the first position. It compares with places.user, so the user
  // place must be settled before the first call.
  auto add = [&places](std::string dir) {
    if (dir != places.user && std::find(places.installed.begin(), places.installed.end(), dir) ==
                                  places.installed.end()) {
      places.installed.push_back(std::move(dir));
    }
  };
  if (!sources.programDir.empty() && !sources.dataFromProgram.empty()) {
    add(Join(sources.programDir, sources.dataFromProgram));
  }
  const std::string dirs = sources.dataDirs && !sources.dataDirs->empty()
                               ? *sources.dataDirs
                               : std::string(kDefaultDataDirs);
  // Each ':' ends an entry, and the last one ends at the string's end, which sets start to size +
  // 1 and stops the loop. In "/a::/b" the empty middle entry is not absolute and is skipped.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) {
      end = dirs.size();
    }
    const std::optional<std::string> dir = dirs.substr(start, end - start);
    if (IsAbsolute(dir)) {
      add(Join(*dir, kDataFolder));
    }
    start = end + 1;
  }
  return places;
}

PlacedFileService::PlacedFileService(FileService& inner, DataPlaces places)
    : inner_(inner), places_(std::move(places)) {}

int PlacedFileService::Open(const std::string& name, OpenMode mode,
                            std::unique_ptr<OpenFile>& file) {
  if (places_.here || name.empty() || name.find('/') != std::string::npos) {
    return inner_.Open(name, mode, file);
  }
  if (mode == OpenMode::kRead) {
    std::vector<std::string> dirs;
    if (!places_.user.empty()) {
      dirs.push_back(places_.user);
    }
    dirs.insert(dirs.end(), places_.installed.begin(), places_.installed.end());
    for (const std::string& dir : dirs) {
      const int error = inner_.Open(dir + "/" + name, mode, file);
      // Only the two "not there" answers move the search on; success or any other error ends it,
      // so an unreadable user copy is not hidden by an installed one.
      if (error != kFileNotFound && error != kPathNotFound) {
        return error;
      }
    }
    return kFileNotFound;
  }
  if (places_.user.empty()) {
    return mode == OpenMode::kReplace ? kPathNotFound : kFileNotFound;
  }
  if (mode == OpenMode::kReplace) {
    // Only a replacement creates folders; opening an existing file for update leaves the disk's
    // folders as they are.
    MakeFolders(places_.user);
  }
  const int error = inner_.Open(places_.user + "/" + name, mode, file);
  // Before the first file is made there, the user place itself may not be there yet.
  if (mode == OpenMode::kReadWrite && error == kPathNotFound) {
    return kFileNotFound;
  }
  return error;
}

}  // namespace platform
