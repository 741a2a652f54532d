#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace platform {

// The folder the game's files have in each data place, and the file whose presence in the
// current directory says that the data set is there (the title picture).
inline constexpr std::string_view kDataFolder = "tolvo";
inline constexpr std::string_view kDataSetMark = "Tolvo.ttl";

// The path from the directory the programs are installed in to the installed data set, as the
// build lays them out: "../share/tolvo" unless configured otherwise ("../share/games/tolvo"
// beside /usr/games). The build tree has the data set there too.
extern const std::string_view kInstalledDataFromProgram;

// What the places are worked out from.
struct PlaceSources {
  std::optional<std::string> home;      // $HOME
  std::optional<std::string> dataHome;  // $XDG_DATA_HOME
  std::optional<std::string> dataDirs;  // $XDG_DATA_DIRS
  // The directory of the program's executable; empty when it is not known.
  std::string programDir;
  // Where the installed data set is from that directory: where this build installs it.
  std::string dataFromProgram = std::string(kInstalledDataFromProgram);

  // This process's: its environment, and the directory of /proc/self/exe.
  [[nodiscard]] static PlaceSources OfProcess();
};

// Where the game's files are, decided once at start-up.
struct DataPlaces {
  // The current directory holds the data set: every name is opened as it is given.
  bool here = true;
  // $XDG_DATA_HOME/tolvo (default ~/.local/share/tolvo): the hiscore file, and any data file the
  // player puts there in place of an installed one. Empty when neither variable gives a place.
  std::string user;
  // The installed data sets, looked in after the user place, in order: the program's own
  // (<program dir>/<dataFromProgram>), then the tolvo folder of each of $XDG_DATA_DIRS
  // (default /usr/local/share:/usr/share).
  std::vector<std::string> installed;
};

// The current directory when it holds the data set; otherwise the user's and the installed
// places. Relative paths in the variables are ignored, as the XDG base directory rules say, so
// nothing is ever looked for or written relative to wherever the program was started.
[[nodiscard]] DataPlaces FindDataPlaces(const PlaceSources& sources);

// Opens the game's plain file names in its places; names with a directory, and every name when
// the current directory holds the data set, go on unchanged.
//
// A file opened for reading only (a data file) comes from the first place that has it: the user
// place, then the installed ones. A file that is there but will not open answers its error, as
// it would in the current directory; one that is nowhere answers 2. A file opened for writing
// (the hiscore file) lives in the user place only, which is made with its folders (0700) when
// a file is made there; so nothing is ever written to an installed data set. With no user place
// such a file is not found, and making it answers 3.
class PlacedFileService : public FileService {
 public:
  PlacedFileService(FileService& inner, DataPlaces places);

  [[nodiscard]] int Open(const std::string& name, OpenMode mode,
                         std::unique_ptr<OpenFile>& file) override;

  [[nodiscard]] const DataPlaces& places() const { return places_; }

 private:
  FileService& inner_;
  DataPlaces places_;
};

}  // namespace platform
