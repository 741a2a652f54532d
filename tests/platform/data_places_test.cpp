/*
 * Checks where the game looks for its files and where it puts those it makes. FindDataPlaces turns
 * the environment and the program's directory into a user place and an ordered list of installed
 * ones, unless the current directory holds a data set and becomes the one place. PlacedFileService
 * then takes a DataPlaces and sends each plain file name to the right directory through the file
 * service beneath it. The tests run in temporary trees, and MemoryFiles stands between where an
 * open has to fail.
 */
#include "platform/data_places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "support/memory_files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::CurrentDirectory;
using testing_support::MemoryFiles;
using testing_support::TempDir;
using Strings = std::vector<std::string>;

TEST(FindDataPlaces, FromTheEnvironmentAndTheProgramsDirectory) {
  const std::nullopt_t unset = std::nullopt;
  struct Case {
    const char* what;
    std::optional<std::string> home, dataHome, dataDirs;
    std::string programDir;
    std::string user;
    Strings installed;
    // Comes last with a default, so that just the cases with an unusual data directory have to
    // give it.
    std::string dataFromProgram = "../share/tolvo";
  };
  const Strings defaults = {"/usr/local/share/tolvo", "/usr/share/tolvo"};
  // The program's place is its directory joined with dataFromProgram and tidied: /opt/game/bin
  // with ../share/tolvo is /opt/game/share/tolvo. It goes before the system's places, and a place
  // found twice keeps its first position, so /usr/bin moves /usr/share/tolvo to the front. An
  // absolute dataFromProgram replaces the program's directory, and an empty programDir adds
  // nothing. An empty user means that there is no place for the player's files.
  const std::vector<Case> cases = {
      {"the defaults",
       "/home/ann",
       unset,
       unset,
       "/opt/game/bin",
       "/home/ann/.local/share/tolvo",
       {"/opt/game/share/tolvo", "/usr/local/share/tolvo", "/usr/share/tolvo"}},
      {"XDG_DATA_HOME before HOME", "/home/ann", "/data/ann/", unset, "", "/data/ann/tolvo",
       defaults},
      {"a relative XDG_DATA_HOME is ignored", "/home/ann", "data", unset, "",
       "/home/ann/.local/share/tolvo", defaults},
      {"an empty XDG_DATA_HOME is ignored", "/home/ann", "", unset, "",
       "/home/ann/.local/share/tolvo", defaults},
      {"neither HOME nor XDG_DATA_HOME", unset, unset, unset, "", "", defaults},
      {"a relative HOME and XDG_DATA_HOME", "ann", "data", unset, "", "", defaults},
      {"XDG_DATA_DIRS without its empty and relative entries",
       "/home/ann",
       unset,
       "/a::rel:/b/",
       "",
       "/home/ann/.local/share/tolvo",
       {"/a/tolvo", "/b/tolvo"}},
      {"an empty XDG_DATA_DIRS", "/home/ann", unset, "", "", "/home/ann/.local/share/tolvo",
       defaults},
      {"a program in /usr/bin comes first, once",
       "/home/ann",
       unset,
       unset,
       "/usr/bin",
       "/home/ann/.local/share/tolvo",
       {"/usr/share/tolvo", "/usr/local/share/tolvo"}},
      {"the user place is not an installed one too",
       "/home/ann",
       "/srv",
       "/srv:/usr/share",
       "/usr/games",
       "/srv/tolvo",
       {"/usr/share/tolvo"}},
      {"a game in /usr/games with its data set in share/games",
       "/home/ann",
       unset,
       unset,
       "/usr/games",
       "/home/ann/.local/share/tolvo",
       {"/usr/share/games/tolvo", "/usr/local/share/tolvo", "/usr/share/tolvo"},
       "../share/games/tolvo"},
      {"a data set at an absolute place",
       "/home/ann",
       unset,
       "/usr/share",
       "/opt/bin",
       "/home/ann/.local/share/tolvo",
       {"/var/games/tolvo", "/usr/share/tolvo"},
       "/var/games/tolvo"},
  };
  TempDir dir;
  // An empty current directory, since a data set in it would set here and hide the places under
  // test.
  CurrentDirectory here(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataPlaces places =
        FindDataPlaces({c.home, c.dataHome, c.dataDirs, c.programDir, c.dataFromProgram});
    EXPECT_FALSE(places.here);
    EXPECT_EQ(places.user, c.user);
    EXPECT_EQ(places.installed, c.installed);
  }
}

TEST(FindDataPlaces, ADirectoryWithTheTitlePictureIsTheOnePlace) {
  // Present in any form: one that will not open still stops the game here.
  const std::string mark(kDataSetMark);
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
  };
  // The link leads nowhere, so a test for existence that follows links would miss it; the name
  // itself has to count.
  const std::vector<Case> cases = {
      {"a file", [&](const TempDir& dir) { dir.Write(mark, "title"); }},
      {"a directory",
       [&](const TempDir& dir) { ASSERT_EQ(mkdir(dir.Path(mark).c_str(), 0700), 0); }},
      {"a link to nothing",
       [&](const TempDir& dir) { ASSERT_EQ(symlink("gone", dir.Path(mark).c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CurrentDirectory here(dir.path());
    c.make(dir);
    const DataPlaces places = FindDataPlaces({"/home/ann", std::nullopt, std::nullopt, "/usr/bin"});
    EXPECT_TRUE(places.here);
    // HOME is given, yet both the user place and the installed ones stay empty: nothing outside
    // this directory is looked at.
    EXPECT_EQ(places.user, "");
    EXPECT_EQ(places.installed, Strings{});
  }
}

// The build's own programs, started outside a data set, find the build's data set first: the
// path built into them leads from build/bin to it, however the install is laid out.
TEST(FindDataPlaces, TheBuildsProgramsFindTheBuildsDataSet) {
  TempDir dir;
  // Keeps the search from ending in the directory the test was started from, should that hold a
  // data set.
  CurrentDirectory here(dir.path());
  PlaceSources sources = PlaceSources::OfProcess();
  ASSERT_FALSE(sources.programDir.empty());
  EXPECT_EQ(sources.dataFromProgram, kInstalledDataFromProgram);
  const DataPlaces places = FindDataPlaces(sources);
  ASSERT_FALSE(places.installed.empty());
  // Just the first place is checked, as the later ones depend on the machine and its environment.
  EXPECT_TRUE(std::filesystem::exists(places.installed.front() + "/" + std::string(kDataSetMark)))
      << places.installed.front();
}

// The places in a temporary tree: the user place `user` (not made yet), the installed ones
// `first` and `second`, and `here` as the current directory.
class PlacedFiles : public ::testing::Test {
 public:
  PlacedFiles() {
    for (const char* folder : {"first", "second", "here"}) {
      std::filesystem::create_directories(dir_.Path(folder));
    }
    places_.here = false;
    // Two folders above the user place are missing as well, so making it takes three steps.
    places_.user = dir_.Path("home/data/tolvo");
    places_.installed = {dir_.Path("first"), dir_.Path("second")};
  }

  void MakeUserPlace() { std::filesystem::create_directories(places_.user); }

  // The content of `name` opened through `files`, or "error N".
  static std::string Content(FileService& files, const std::string& name,
                             OpenMode mode = OpenMode::kRead) {
    // Errors come back as text, so a case can expect either a content or a failure in one string.
    // The buffer holds 64 bytes, enough for the short texts used here; a longer file would be cut
    // off.
    std::unique_ptr<OpenFile> file;
    if (const int error = files.Open(name, mode, file); error != kNoError) {
      return "error " + std::to_string(error);
    }
    std::vector<std::uint8_t> bytes(64);
    std::size_t got = 0;
    if (const int error = file->Read(bytes, got); error != kNoError) {
      return "read error " + std::to_string(error);
    }
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got));
  }

  // Every path under the tree with its content ("dir/" for a directory).
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      // Cutting off the root leaves a name such as "/first/Tolvo.p1". The slash goes too before
      // dir_ reads the file, since dir_ takes paths relative to itself.
      const std::string name = entry.path().string().substr(dir_.path().size());
      tree[name] = entry.is_directory() ? "dir/" : dir_.Read(name.substr(1));
    }
    return tree;
  }

  TempDir dir_;
  DiskFileService disk_;
  DataPlaces places_;
};

TEST_F(PlacedFiles, ADataFileComesFromTheFirstPlaceThatHasIt) {
  struct Case {
    const char* what;
    std::function<void(PlacedFiles&)> setUp;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"only in the second installed place",
       [](PlacedFiles& t) { t.dir_.Write("second/Tolvo.p1", "second"); }, "second"},
      {"in both installed places",
       [](PlacedFiles& t) {
         t.dir_.Write("first/Tolvo.p1", "first");
         t.dir_.Write("second/Tolvo.p1", "second");
       },
       "first"},
      {"the player's stands in for the installed one",
       [](PlacedFiles& t) {
         t.MakeUserPlace();
         t.dir_.Write("home/data/tolvo/Tolvo.p1", "user");
         t.dir_.Write("first/Tolvo.p1", "first");
       },
       "user"},
      {"nowhere, with no user place made", [](PlacedFiles&) {}, "error 2"},
      {"nowhere, but in the current directory",
       [](PlacedFiles& t) { t.dir_.Write("here/Tolvo.p1", "here"); }, "error 2"},
      {"one that is there but will not open is not looked past",
       [](PlacedFiles& t) {
         // A directory with the file's name is there but cannot be opened as a file. Error 5 must
         // come back, not the content of the good file in the installed place.
         std::filesystem::create_directories(t.places_.user + "/Tolvo.p1");
         t.dir_.Write("first/Tolvo.p1", "first");
       },
       "error 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one tree, so whatever an earlier one made is removed first. Removing a file
    // that is not there does no harm.
    std::filesystem::remove_all(dir_.Path("home"));
    for (const char* folder : {"first", "second", "here"}) {
      std::filesystem::remove(dir_.Path(std::string(folder) + "/Tolvo.p1"));
    }
    c.setUp(*this);
    // A plain open would find here/Tolvo.p1 from this directory, so error 2 shows that the current
    // directory is not searched.
    CurrentDirectory here(dir_.Path("here"));
    PlacedFileService files(disk_, places_);
    EXPECT_EQ(Content(files, "Tolvo.p1"), c.content);
  }
}

TEST_F(PlacedFiles, AFileThatWillNotOpenInTheUserPlaceAnswersItsError) {
  MakeUserPlace();
  dir_.Write("home/data/tolvo/Tolvo.Scr", "scores");
  dir_.Write("first/Tolvo.Scr", "installed");
  dir_.Write("home/data/tolvo/Tolvo.p1", "user");
  dir_.Write("first/Tolvo.p1", "first");
  MemoryFiles faulty(disk_);
  // Two different codes show that the error of the open itself is passed on. The installed copies
  // would open, so looking further would give their content instead.
  faulty.FailOpen(places_.user + "/Tolvo.Scr", kAccessDenied);
  faulty.FailOpen(places_.user + "/Tolvo.p1", kTooManyOpenFiles);
  PlacedFileService files(faulty, places_);
  EXPECT_EQ(Content(files, "Tolvo.Scr", OpenMode::kReadWrite), "error 5");
  EXPECT_EQ(Content(files, "Tolvo.p1"), "error 4");
  EXPECT_EQ(dir_.Read("home/data/tolvo/Tolvo.Scr"), "scores");
}

TEST_F(PlacedFiles, AFileToWriteLivesInTheUserPlaceMadeWithItsFoldersWhenAFileIsMade) {
  dir_.Write("first/Tolvo.Scr", "installed");
  const auto installedBefore = Tree();
  PlacedFileService files(disk_, places_);
  // Not there yet: found nowhere (and not in an installed place), the place not made.
  EXPECT_EQ(Content(files, "Tolvo.Scr", OpenMode::kReadWrite), "error 2");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("home")));

  std::unique_ptr<OpenFile> file;
  // Replacing is what makes the missing folders, each open to its owner alone, as the modes below
  // show.
  ASSERT_EQ(files.Open("Tolvo.Scr", OpenMode::kReplace, file), kNoError);
  const std::string text = "new scores";
  ASSERT_EQ(file->Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
            kNoError);
  ASSERT_EQ(file->Close(), kNoError);
  EXPECT_EQ(dir_.Read("home/data/tolvo/Tolvo.Scr"), text);
  for (const char* folder : {"home", "home/data", "home/data/tolvo"}) {
    struct stat st {};
    ASSERT_EQ(stat(dir_.Path(folder).c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_EQ(Content(files, "Tolvo.Scr", OpenMode::kReadWrite), text);
  // Read only, the player's copy comes first too.
  EXPECT_EQ(Content(files, "Tolvo.Scr"), text);

  // With the three folders and the new file taken out, the tree must equal the earlier one. This
  // shows that nothing else was made and that the installed copy is unchanged; erase gives 1 just
  // for a path that was there.
  auto after = Tree();
  for (const char* made :
       {"/home", "/home/data", "/home/data/tolvo", "/home/data/tolvo/Tolvo.Scr"}) {
    EXPECT_EQ(after.erase(made), 1u) << made;
  }
  EXPECT_EQ(after, installedBefore);
}

TEST_F(PlacedFiles, WithNoUserPlaceAFileToWriteIsNotFoundAndCannotBeMade) {
  places_.user.clear();
  dir_.Write("first/Tolvo.Scr", "installed");
  dir_.Write("first/Tolvo.p1", "first");
  const auto before = Tree();
  // A file made in the current directory by mistake would lie inside the tree and show up in the
  // last comparison.
  CurrentDirectory here(dir_.Path("here"));
  PlacedFileService files(disk_, places_);
  EXPECT_EQ(Content(files, "Tolvo.Scr", OpenMode::kReadWrite), "error 2");
  std::unique_ptr<OpenFile> file;
  // The answer differs from the one above: making a file fails because there is no directory for
  // it, and no file object is handed out.
  EXPECT_EQ(files.Open("Tolvo.Scr", OpenMode::kReplace, file), kPathNotFound);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(Content(files, "Tolvo.p1"), "first");
  EXPECT_EQ(Tree(), before);
}

TEST_F(PlacedFiles, NamesWithADirectoryAndEveryNameInADataSetDirectoryGoOnUnchanged) {
  MakeUserPlace();
  dir_.Write("here/Tolvo.p1", "here");
  dir_.Write("home/data/tolvo/Tolvo.p1", "user");
  dir_.Write("first/Tolvo.p1", "first");
  CurrentDirectory here(dir_.Path("here"));
  {
    PlacedFileService files(disk_, places_);
    // A name with a slash is taken as it stands, so this one is relative to the current directory
    // although the user place has a Tolvo.p1 too.
    EXPECT_EQ(Content(files, "./Tolvo.p1"), "here");
    EXPECT_EQ(Content(files, dir_.Path("first/Tolvo.p1")), "first");
  }
  // Set before a second service is built from the changed places. Now plain names go to the
  // current directory as well, for reading and for making files, and the user place is left alone.
  places_.here = true;
  PlacedFileService files(disk_, places_);
  EXPECT_EQ(Content(files, "Tolvo.p1"), "here");
  std::unique_ptr<OpenFile> file;
  ASSERT_EQ(files.Open("Tolvo.Scr", OpenMode::kReplace, file), kNoError);
  ASSERT_EQ(file->Close(), kNoError);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("here/Tolvo.Scr")));
  EXPECT_FALSE(std::filesystem::exists(places_.user + "/Tolvo.Scr"));
}

}  // namespace
}  // namespace platform
