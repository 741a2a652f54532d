// The game as an install puts it on a machine: installed into a temporary DESTDIR and started
// from an empty directory in a window on a virtual X server, as a player would start it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/replay/replay_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testing_support::VirtualDisplay;

const char* const kDataFiles[] = {"Tolvo.ttl", "Tolvo.chr", "Tolvo.p1", "Tolvo.p2", "Tolvo.p3",
                                  "Tolvo.p4",  "Tolvo.p5",  "Tolvo.p6", "Tolvo.p7", "Tolvo.T1",
                                  "Tolvo.T2",  "Tolvo.T3",  "Tolvo.T4", "Tolvo.T5", "Tolvo.T6",
                                  "Tolvo.T7",  "Tolvo.T8",  "Tolvo.T9"};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::uint64_t Checksum(const std::string& bytes) {
  platform::ContentChecksum sum;
  sum.Add(bytes);
  return sum.Value();
}

// Every file and directory under `root`, with its mode and, for a file, its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    const std::string mode = std::to_string(st.st_mode) + ":";
    tree[fs::relative(e.path(), root).string()] =
        mode + (e.is_regular_file() ? ReadAll(e.path()) : std::string());
  }
  return tree;
}

// One install into a DESTDIR under /usr, shared by the tests, as `make install` makes it.
class InstalledGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dest_ = new TempDir;
    ChildProcess::Options options;
    options.environment = {"DESTDIR=" + dest_->path()};
    options.pipeOutput = true;
    ChildProcess install({CMAKE, "--install", BUILD_DIR, "--prefix", "/usr"}, options);
    testing_support::LinesUntilTheEnd(install, false);
    installed_ = install.Wait(60000) == 0;
  }
  static void TearDownTestSuite() {
    delete dest_;
    dest_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }

  static fs::path Usr() { return fs::path(dest_->path()) / "usr"; }
  // Where the build installs a place: under the prefix, unless it is absolute.
  static fs::path Place(const fs::path& place) {
    return place.is_absolute() ? fs::path(dest_->path() + place.string()) : Usr() / place;
  }
  static fs::path Programs() { return Place(BINDIR); }
  static fs::path DataSet() { return Place(DATADIR); }

  static TempDir* dest_;
  static bool installed_;
};

TempDir* InstalledGame::dest_ = nullptr;
bool InstalledGame::installed_ = false;

TEST_F(InstalledGame, HoldsTheProgramsTheDataSetAndWhatTheDesktopNeeds) {
  for (const char* program : {"tolvo", "picedit", "tuneedit"}) {
    EXPECT_EQ(access((Programs() / program).c_str(), X_OK), 0) << program;
  }
  for (const char* tool : {"headless", "mkassets", "mkicons", "soak"}) {
    EXPECT_FALSE(fs::exists(Programs() / tool)) << tool << " is no program to install";
  }
  std::vector<std::string> data;
  for (const fs::directory_entry& e : fs::directory_iterator(DataSet())) {
    data.push_back(e.path().filename().string());
  }
  std::sort(data.begin(), data.end());
  std::vector<std::string> expected(std::begin(kDataFiles), std::end(kDataFiles));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(data, expected) << "the data set, and no hiscore file";

  // The desktop entry starts the installed program and shows an icon the theme has at every
  // size.
  const std::string entry = ReadAll(Usr() / "share/applications/org.tolvo.tolvo.desktop");
  EXPECT_NE(entry.find("\nExec=tolvo\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=tolvo\n"), std::string::npos) << entry;
  for (const char* size : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    EXPECT_TRUE(fs::exists(Usr() / "share/icons/hicolor" / size / "apps/tolvo.png")) << size;
  }
  EXPECT_TRUE(fs::exists(Usr() / "share/metainfo/org.tolvo.tolvo.metainfo.xml"));
  for (const char* page : {"man6/tolvo.6", "man1/picedit.1", "man1/tuneedit.1"}) {
    EXPECT_TRUE(fs::exists(Usr() / "share/man" / page)) << page;
  }
  EXPECT_TRUE(fs::exists(Usr() / "share/doc/tolvo/copyright"));
}

// The README is installed with every picture it shows, at the same place beside it.
TEST_F(InstalledGame, TheReadmeShowsItsPictures) {
  const fs::path doc = Usr() / "share/doc/tolvo";
  ASSERT_EQ(ReadAll(doc / "README.md"), ReadAll(fs::path(SOURCE_DIR) / "README.md"));
  const std::string readme = ReadAll(doc / "README.md");
  int pictures = 0;
  for (std::size_t at = readme.find("]("); at != std::string::npos;
       at = readme.find("](", at + 2)) {
    const std::size_t end = readme.find(')', at);
    const std::string target = readme.substr(at + 2, end - at - 2);
    if (target.ends_with(".png")) {
      ++pictures;
      EXPECT_EQ(ReadAll(doc / target), ReadAll(fs::path(SOURCE_DIR) / target)) << target;
    }
  }
  EXPECT_GT(pictures, 0);
}

// Started from an empty directory, the game reads the installed data set, with a stone of the
// player's own in its place, makes its hiscore file in the player's place, and writes nothing
// to the installed tree nor to where it was started.
TEST_F(InstalledGame, PlaysFromAnyDirectoryWithThePlayersFilesOverTheInstalledOnes) {
  VirtualDisplay x;
  SKIP_WITHOUT_X_SERVER(x);
  TempDir player;
  const fs::path dataHome = fs::path(player.path()) / "data";
  const fs::path place = dataHome / "tolvo";
  fs::create_directories(place);
  // The player's third stone is a copy of the installed fifth.
  const std::string ownStone = ReadAll(DataSet() / "Tolvo.p5");
  ASSERT_EQ(ownStone.size(), 235u);
  std::ofstream(place / "Tolvo.p3", std::ios::binary) << ownStone;
  fs::create_directory(fs::path(player.path()) / "empty");

  const std::map<std::string, std::string> before = Snapshot(dest_->path());
  ChildProcess::Options options;
  options.environment = testing_support::WindowEnvironment(x);
  // The installed data set is found beside the program, not through the system's places.
  options.environment.insert(options.environment.end(),
                             {"HOME=" + player.path(), "XDG_DATA_HOME=" + dataHome.string(),
                              "XDG_DATA_DIRS=" + player.Path("nowhere")});
  const std::string record = player.Path("game.rec");
  std::optional<int> status;
  {
    testing_support::CurrentDirectory here(player.Path("empty"));
    ChildProcess tolvo({(Programs() / "tolvo").string(), "--record", record}, options);
    ASSERT_TRUE(tolvo.Started());
    ASSERT_FALSE(testing_support::FocusedWindow(x, "tolvo").empty()) << "no window";
    // The menu empties the type-ahead buffer as it comes, after the title: Esc until it ends.
    for (int tries = 0; tries < 30 && !status; ++tries) {
      testing_support::OutputOn(x, {"xdotool", "key", "Escape"});
      status = tolvo.Wait(1000);
    }
  }
  EXPECT_EQ(status, 0);

  platform::Record game;
  ASSERT_TRUE(platform::ParseRecord(ReadAll(record), game));
  std::map<std::string, const platform::RecordEntry*> reads;
  for (const platform::RecordEntry& e : game.entries) {
    if (e.kind == platform::RecordEntry::Kind::kFile && e.mode == platform::OpenMode::kRead) {
      reads[e.name] = &e;
    }
  }
  for (const char* name : kDataFiles) {
    ASSERT_TRUE(reads.contains(name)) << name << " was not read";
    EXPECT_EQ(reads[name]->error, 0) << name;
    const std::string bytes =
        name == std::string("Tolvo.p3") ? ownStone : ReadAll(DataSet() / name);
    EXPECT_EQ(reads[name]->checksum, Checksum(bytes)) << name << " is not the one expected";
  }
  EXPECT_EQ(fs::file_size(place / "Tolvo.Scr"), 960u) << "the hiscore file is made at the start";
  EXPECT_TRUE(fs::is_empty(player.Path("empty")));
  EXPECT_TRUE(Snapshot(dest_->path()) == before) << "the installed tree changed";
}

}  // namespace
