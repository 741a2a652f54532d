// The game run as an installed one (the runner's --places): its data files from the installed
// tree or the player's own place, its hiscore file in the player's place, and nothing ever
// written to the installed tree.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game_rig.h"
#include "halloffame/hiscore.h"
#include "platform/data_places.h"
#include "support/in_child.h"
#include "support/same_screen.h"
#include "support/scoped_env.h"

namespace game::rig {
namespace {

using testing_support::SameScreen;
using testing_support::ScopedEnv;

// A game played to its end, the name "Alice" typed into the hall of fame and the file written.
constexpr const char* kGameToTheHallOfFame =
    "sync\nkey enter\nsync\ntype Alice\nkey enter\nsync\nkey esc\n";
// The title with its scattered stones, then the menu ended.
constexpr const char* kTitleShot = "wait 6990\nshot title\nsync\nkey esc\n";

// Every file and folder under `dir` with its content ("/" for a folder).
std::map<std::string, std::string> TreeOf(const std::string& dir) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    std::ostringstream content;
    if (!entry.is_directory()) {
      content << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    }
    tree[entry.path().string().substr(dir.size())] = entry.is_directory() ? "/" : content.str();
  }
  return tree;
}

// The installed data set's place in the temporary tree below, as the build lays it out from the
// programs' directory game/bin (game/share/tolvo unless configured otherwise).
std::string InstalledPlace() {
  const std::filesystem::path place =
      (std::filesystem::path("game/bin") / std::string(platform::kInstalledDataFromProgram))
          .lexically_normal();
  EXPECT_TRUE(place.is_relative() && *place.begin() == "game") << place;
  return place.string();
}

// An installed game in a temporary tree: the program's directory game/bin and its data set
// where the build installs it beside it; the player's XDG_DATA_HOME home/data, not made yet; an
// empty folder play to start it from. The machine's own data places are out of reach.
class InstalledGame {
 public:
  InstalledGame()
      : home_("HOME", dir.Path("home").c_str()),
        dataHome_("XDG_DATA_HOME", dir.Path("home/data").c_str()),
        dataDirs_("XDG_DATA_DIRS", dir.Path("nowhere").c_str()) {
    for (const std::string& folder :
         {std::string("game/bin"), place_, std::string("play"), std::string("out")}) {
      std::filesystem::create_directories(dir.Path(folder));
    }
    WriteDataSet(dir, place_);
  }

  std::string Installed() const { return dir.Path(place_); }
  std::string User() const { return dir.Path("home/data/tolvo"); }
  std::string Play() const { return dir.Path("play"); }

  // Runs the game from play/ as one installed in game/bin; its shots go to out/.
  GameRun Run(const std::string& script) {
    const std::string keys = dir.Write("out/keys.txt", script);
    testing_support::CurrentDirectory here(Play());
    const std::vector<platform::headless::Program> programs = {{"tolvo", RunTolvo, true}};
    const std::vector<std::string> args = {
        "--keys", keys, "--shots", dir.Path("out"), "--places", dir.Path("game/bin"), "tolvo"};
    std::ostringstream out;
    std::ostringstream err;
    GameRun run;
    run.status = platform::headless::RunHeadless(args, programs, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  Framebuffer Shot(const std::string& name) const {
    const std::optional<Framebuffer> frame =
        testing_support::ScreenOfPng(dir.Path("out/" + name + ".png"));
    if (!frame) {
      ADD_FAILURE() << "no shot " << name;
      return {};
    }
    return *frame;
  }

  testing_support::TempDir dir;

 private:
  const std::string place_ = InstalledPlace();
  ScopedEnv home_;
  ScopedEnv dataHome_;
  ScopedEnv dataDirs_;
};

TEST(GamePlaces, DataFromTheDataSetDirectoryOrTheInstalledTreeScoresBesideItOrInTheUserPlace) {
  enum class Scores { kHere, kUser, kNowhere };
  struct Case {
    const char* what;
    std::function<void(InstalledGame&)> setUp;
    bool userPlace;  // HOME and XDG_DATA_HOME are set
    int status;
    Scores scores;
  };
  const std::vector<Case> cases = {
      {"the current directory holds the data set",
       [](InstalledGame& g) { WriteDataSet(g.dir, "play"); }, true, 0, Scores::kHere},
      {"installed only", [](InstalledGame&) {}, true, 0, Scores::kUser},
      // The hiscore file is made before the tunes are read.
      {"a tune missing from the installed set",
       [](InstalledGame& g) { std::filesystem::remove(g.Installed() + "/Tolvo.T4"); }, true, 2,
       Scores::kUser},
      {"a stone that will not open in the user place",
       [](InstalledGame& g) { std::filesystem::create_directories(g.User() + "/Tolvo.p6"); }, true,
       5, Scores::kNowhere},
      {"no HOME and no XDG_DATA_HOME: the hiscore file cannot be made", [](InstalledGame&) {},
       false, 3, Scores::kNowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstalledGame g;
    c.setUp(g);
    std::optional<ScopedEnv> noHome;
    std::optional<ScopedEnv> noDataHome;
    if (!c.userPlace) {
      noHome.emplace("HOME", nullptr);
      noDataHome.emplace("XDG_DATA_HOME", nullptr);
    }
    const auto installed = TreeOf(g.dir.Path("game"));
    const std::vector<std::string> played = g.dir.Entries("play");

    const GameRun run = g.Run(kGameToTheHallOfFame);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) {
      EXPECT_TRUE(run.err.starts_with("Runtime error " + std::to_string(c.status) + " at "))
          << run.err;
    }
    EXPECT_EQ(TreeOf(g.dir.Path("game")), installed) << "the installed tree was written";

    const std::string name = halloffame::kHiscoreFileName;
    std::vector<std::string> playedAfter = played;
    if (c.scores == Scores::kHere) {
      playedAfter.push_back(name);
      std::sort(playedAfter.begin(), playedAfter.end());
    }
    EXPECT_EQ(g.dir.Entries("play"), playedAfter);
    EXPECT_EQ(std::filesystem::exists(g.User() + "/" + name), c.scores == Scores::kUser);
    const std::string scores = c.scores == Scores::kHere ? g.dir.Read("play/" + name)
                                                         : g.dir.Read("home/data/tolvo/" + name);
    if (c.scores != Scores::kNowhere) {
      EXPECT_EQ(scores.size(), 960u);
    }
    if (c.status == 0) {
      EXPECT_NE(scores.find("Alice"), std::string::npos) << "the new entry is saved";
    }
  }
}

TEST(GamePlaces, AStoneInTheUserPlaceIsUsedInsteadOfTheInstalledOne) {
  // The same title three times, on one clock: as installed, with the player's own stone 3, and
  // from a data set directory that has that stone in place of the installed one.
  const pictures::Picture own = game::fixtures::Solid(19, 19, 12);
  const std::string ownBytes(own.block.begin(), own.block.end());
  InstalledGame g;
  ASSERT_EQ(g.Run(kTitleShot).status, 0);
  const Framebuffer installed = g.Shot("title");

  std::filesystem::create_directories(g.User());
  g.dir.Write("home/data/tolvo/Tolvo.p3", ownBytes);
  ASSERT_EQ(g.Run(kTitleShot).status, 0);
  const Framebuffer overridden = g.Shot("title");

  InstalledGame here;
  WriteDataSet(here.dir, "play");
  here.dir.Write("play/Tolvo.p3", ownBytes);
  ASSERT_EQ(here.Run(kTitleShot).status, 0);

  EXPECT_FALSE(SameScreen(overridden, installed)) << "the title has no stone 3";
  EXPECT_TRUE(SameScreen(overridden, here.Shot("title")));
  EXPECT_EQ(g.dir.Read(InstalledPlace() + "/Tolvo.p3").size(), pictures::kStoneRecordLength);
}

TEST(GamePlaces, AnUnreadableHiscoreFileInTheUserPlaceStopsTheGameAndStaysAsItWas) {
  InstalledGame g;
  std::filesystem::create_directories(g.User());
  const std::string scores(960, 's');
  const std::string path = g.dir.Write("home/data/tolvo/Tolvo.Scr", scores);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // Root reads it anyway: the game then runs as a user who may go through the tree.
  const bool root = geteuid() == 0;
  if (root) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(g.dir.path())) {
      if (entry.is_directory()) {
        ASSERT_EQ(chmod(entry.path().c_str(), 0755), 0);
      }
    }
    ASSERT_EQ(chmod(g.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(g.dir.Path("out").c_str(), 0777), 0);
    // The user place is that user's: a game that took the file for missing would make it anew.
    ASSERT_EQ(chown(g.User().c_str(), testing_support::kNobody, testing_support::kNobody), 0);
  }
  const auto results = testing_support::InChild([&]() -> std::optional<std::vector<int>> {
    if (root && !testing_support::BecomeNobody()) {
      return std::nullopt;
    }
    const GameRun run = g.Run(kGameToTheHallOfFame);
    // At its opening for reading: not taken for a missing file and made anew.
    return std::vector<int>{run.status, run.err.starts_with("Runtime error 5 at EnsureExists")};
  });
  if (!results) {
    GTEST_SKIP() << "cannot become user " << testing_support::kNobody;
  }
  EXPECT_EQ(*results, (std::vector<int>{5, 1}));
  struct stat kept {};
  ASSERT_EQ(stat(path.c_str(), &kept), 0);
  EXPECT_EQ(kept.st_mode & 07777, 0u);
  // Read back by its owner, who (root aside) may read it only once it says so again.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(g.dir.Read("home/data/tolvo/Tolvo.Scr"), scores);
  EXPECT_EQ(g.dir.Entries("home/data/tolvo"), std::vector<std::string>{"Tolvo.Scr"});
}

}  // namespace
}  // namespace game::rig
