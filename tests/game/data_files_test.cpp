// The game's files on a disk whose permissions are real: a data set the player may read but
// not write is played; a data file that cannot be read, or is missing, and a hiscore file that
// may not be written stop the game.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game_rig.h"
#include "halloffame/hiscore.h"
#include "mkassets/asset_files.h"
#include "support/in_child.h"

namespace game::rig {
namespace {

using testing_support::BecomeNobody;
using testing_support::InChild;
using testing_support::kNobody;

// Every file the game reads and never writes.
std::vector<std::string> DataFiles() {
  std::vector<std::string> names;
  for (const assets::AssetFile& file : assets::PictureFiles()) {
    names.push_back(file.name);
  }
  for (int k = 1; k <= 9; ++k) {
    names.push_back("Tolvo.T" + std::to_string(k));
  }
  return names;
}

// A hiscore file that is not the empty one the game would make: a name in the first row.
std::string Scores() {
  std::string bytes(960, '\0');
  bytes[0] = 3;
  bytes.replace(1, 3, "Ann");
  return bytes;
}

TEST(GameDataFiles, ReadOnlyDataIsPlayedAndAnUnreadableOrMissingFileStopsTheGame) {
  struct Case {
    const char* what;
    std::function<void(GameDir&)> change;
    int status;
    bool keepsScores;  // a hiscore file put there stays as it was
  };
  const std::vector<Case> cases = {
      {"all read-only", [](GameDir&) {}, 0, false},
      {"a tune no one may read",
       [](GameDir& g) { ASSERT_EQ(chmod(g.dir.Path("Tolvo.T4").c_str(), 0), 0); }, 5, false},
      {"a font no one may read",
       [](GameDir& g) { ASSERT_EQ(chmod(g.dir.Path(game::kGlyphFile).c_str(), 0), 0); }, 5, false},
      {"a missing stone", [](GameDir& g) { std::filesystem::remove(g.dir.Path("Tolvo.p2")); }, 2,
       false},
      // The hiscore file is opened for reading and writing: it is written back.
      {"a read-only hiscore file",
       [](GameDir& g) {
         const std::string scores = g.dir.Write(halloffame::kHiscoreFileName, Scores());
         ASSERT_EQ(chmod(scores.c_str(), 0444), 0);
       },
       5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir g;
    const bool root = geteuid() == 0;
    for (const std::string& name : DataFiles()) {
      ASSERT_EQ(chmod(g.dir.Path(name).c_str(), 0444), 0);
    }
    c.change(g);
    // Root passes every permission check: the game then plays as another user, who may write
    // the directory (the hiscore file is made there) but none of the data files.
    if (root) {
      ASSERT_EQ(chown(g.dir.path().c_str(), kNobody, kNobody), 0);
    }
    const auto results = InChild([&]() -> std::optional<std::vector<int>> {
      if (root && !BecomeNobody()) {
        return std::nullopt;
      }
      const GameRun run = g.Run("sync\nkey esc\n");
      return std::vector<int>{run.status,
                              run.err.starts_with("Runtime error " + std::to_string(c.status))};
    });
    if (!results) {
      GTEST_SKIP() << "cannot become user " << kNobody;
    }
    ASSERT_EQ(results->size(), 2u);
    EXPECT_EQ((*results)[0], c.status);
    if (c.status == 0) {
      EXPECT_EQ(g.dir.Read(halloffame::kHiscoreFileName).size(), 960u);
    } else {
      EXPECT_TRUE((*results)[1]);
    }
    if (c.keepsScores) {
      EXPECT_EQ(g.dir.Read(halloffame::kHiscoreFileName), Scores());
    }
  }
}

}  // namespace
}  // namespace game::rig
