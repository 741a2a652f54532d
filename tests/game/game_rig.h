#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/resources.h"
#include "game/screen_rig.h"
#include "mkassets/asset_files.h"
#include "music/note.h"
#include "pictures/picture.h"
#include "platform/framebuffer.h"
#include "platform/headless/runner.h"
#include "platform/platform.h"
#include "support/headless_platform.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace game::rig {

using platform::Framebuffer;

// Tune k of the test data is one note of kTuneHz + k Hz, so the speaker log tells which played.
inline constexpr int kTuneHz = 1000;
inline constexpr std::uint8_t kTuneMs = 10;

// Where the countdown writes: "Get ready;" ten lines above the bottom line, the count eight.
inline constexpr int kGetReadyY = 467 - 10 * 12;
inline constexpr int kCountdownY = 467 - 8 * 12;

// The game's data set in a directory of its own (or in its folder `under`): our title and
// stones, marked glyphs in place of the font so that text can be read back from the screen, and
// one-note tunes.
inline void WriteDataSet(const testing_support::TempDir& dir, const std::string& under = "") {
  const std::string prefix = under.empty() ? "" : under + "/";
  for (const assets::AssetFile& file : assets::PictureFiles()) {
    if (file.name != game::kGlyphFile) {
      dir.Write(prefix + file.name, std::string(file.bytes.begin(), file.bytes.end()));
    }
  }
  std::string font;
  for (int k = 0; k < static_cast<int>(pictures::kGlyphCount); ++k) {
    const pictures::Picture glyph = game::fixtures::MarkedGlyph(k);
    font.append(glyph.block.begin(), glyph.block.end());
  }
  dir.Write(prefix + game::kGlyphFile, font);
  for (int k = 1; k <= 9; ++k) {
    const std::vector<music::Note> notes = {{static_cast<std::uint16_t>(kTuneHz + k), kTuneMs}};
    const std::vector<std::uint8_t> bytes = music::EncodeNotes(notes);
    dir.Write(prefix + "Tolvo.T" + std::to_string(k), std::string(bytes.begin(), bytes.end()));
  }
}

// The text of the marked glyphs in `cells` cells from (x, y); '?' where there is none.
inline std::string TextAt(const Framebuffer& frame, int x, int y, std::size_t cells) {
  return game::fixtures::GlyphText(
      frame, {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}, cells, '?');
}

// A speaker log line "MS HZ".
struct SpeakerChange {
  std::uint64_t ms = 0;
  int hz = 0;
};

// The tunes among speaker changes, as (ms, tune number).
inline std::vector<SpeakerChange> TunesIn(const std::vector<SpeakerChange>& changes) {
  std::vector<SpeakerChange> tunes;
  for (const SpeakerChange& c : changes) {
    if (c.hz > kTuneHz && c.hz <= kTuneHz + 9) {
      tunes.push_back({c.ms, c.hz - kTuneHz});
    }
  }
  return tunes;
}

// One run of the game through the headless runner.
struct GameRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<SpeakerChange> speaker;
  Framebuffer screen;  // as it was at the end, or when graphics was left

  // The tunes that played, in order, with the time each began.
  std::vector<SpeakerChange> Tunes() const { return TunesIn(speaker); }
};

// The game on the test data set in a directory of its own, run by the headless runner.
class GameDir {
 public:
  GameDir() { WriteDataSet(dir); }

  // Runs tolvo with the key script; the virtual clock starts at `clock`.
  GameRun Run(const std::string& script, const std::string& clock = "12:00:00.00") {
    testing_support::CurrentDirectory here(dir.path());
    const std::string keys = dir.Write("keys.txt", script);
    const std::vector<platform::headless::Program> programs = {{"tolvo", RunTolvo}};
    const std::vector<std::string> args = {"--keys",    keys,
                                           "--clock",   clock,
                                           "--shots",   dir.Path("shots"),
                                           "--screen",  dir.Path("end.png"),
                                           "--speaker", dir.Path("speaker.txt"),
                                           "tolvo"};
    std::ostringstream out;
    std::ostringstream err;
    GameRun run;
    run.status = platform::headless::RunHeadless(args, programs, out, err);
    run.out = out.str();
    run.err = err.str();
    std::istringstream log(dir.Read("speaker.txt"));
    SpeakerChange change;
    while (log >> change.ms >> change.hz) {
      run.speaker.push_back(change);
    }
    run.screen = Screen("end.png");
    return run;
  }

  // A shot the script took.
  Framebuffer Shot(const std::string& name) const { return Screen("shots/" + name + ".png"); }
  std::vector<std::uint8_t> File(const std::string& name) const {
    const std::string text = dir.Read(name);
    return {text.begin(), text.end()};
  }

  testing_support::TempDir dir;

 private:
  Framebuffer Screen(const std::string& name) const {
    const std::optional<Framebuffer> frame = testing_support::ScreenOfPng(dir.Path(name));
    if (!frame) {
      ADD_FAILURE() << "no screen " << name;
      return {};
    }
    return *frame;
  }
};

// The machine's keys, with a step of the test at every test for a key: to watch the block fall
// or to prepare the pit and the block in the middle of a game. The step may press keys too;
// they come before the machine's.
class WatchedKeys : public platform::KeySource {
 public:
  explicit WatchedKeys(platform::KeySource& keys) : keys_(keys) {}

  void Press(platform::KeyStroke key) { pressed_.push_back(key); }

  void Poll(platform::KeyBuffer& buffer) override {
    if (onPoll) {
      onPoll();
    }
    Deliver(buffer);
    keys_.Poll(buffer);
  }
  void Wait(platform::KeyBuffer& buffer) override {
    Deliver(buffer);
    keys_.Wait(buffer);
  }

  std::function<void()> onPoll;

 private:
  void Deliver(platform::KeyBuffer& buffer) {
    while (!pressed_.empty() && buffer.Push(pressed_.front())) {
      pressed_.pop_front();
    }
  }

  platform::KeySource& keys_;
  std::deque<platform::KeyStroke> pressed_;
};

// The game's records on the headless machine, in process, for a test to set up and drive one
// step of the game. The machine's clock starts at 12:00:00.00; keys come from `script`.
struct GameOnMachine {
  explicit GameOnMachine(const std::string& script = "")
      : here(dir.path()),
        headless(script),
        keys(headless.keys),
        machinePlatform(platform::Backend{headless.display, keys, headless.speaker, headless.clock,
                                          headless.files, headless.text},
                        "") {
    WriteDataSet(dir);
  }

  // Runs `body` with the game made (start-up done) and answers the exit status.
  template <typename Body>
  int Run(Body&& body) {
    return platform::RunProgram(machinePlatform, [&] {
      Game game(machinePlatform);
      body(game);
      return 0;
    });
  }

  // Plays one game with `watch` run at every test for a key the game makes.
  template <typename Watch>
  void PlayWatched(Game& game, Watch&& watch) {
    keys.onPoll = [&] { watch(); };
    game.PlayGame();
    keys.onPoll = nullptr;
  }

  // The speaker's tunes since its change number `from`, as (ms, tune number).
  std::vector<SpeakerChange> TunesSince(std::size_t from) const {
    std::vector<SpeakerChange> changes;
    const auto& all = headless.machine.SpeakerChanges();
    for (std::size_t i = from; i < all.size(); ++i) {
      changes.push_back({all[i].ms, all[i].hz});
    }
    return TunesIn(changes);
  }

  testing_support::TempDir dir;
  testing_support::CurrentDirectory here;
  testing_support::HeadlessPlatform headless;
  WatchedKeys keys;
  platform::Platform machinePlatform;  // the headless machine's, with the watched keys
};

}  // namespace game::rig
