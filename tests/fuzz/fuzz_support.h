#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/speaker.h"
#include "support/fake_clock.h"
#include "support/memory_files.h"
#include "support/test_platform.h"

// What the harnesses share: a machine over the tests' in-memory file service, a speaker that costs
// nothing, the cutting of an input into parts and keys, and the checks that make a finding.
namespace fuzzing {

using Bytes = std::vector<std::uint8_t>;

// A failed check is a finding: it says what failed and aborts, which libFuzzer records.
[[noreturn]] void Fail(const char* what, const char* file, int line);

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzzing::Fail(#condition, __FILE__, __LINE__))

// A speaker that keeps only counts.
class SilentSpeaker : public platform::Speaker {
 public:
  void NoSound() override { ++offs; }
  void Delay(std::uint16_t ms) override { delayed += ms; }
  std::uint64_t tones = 0;
  std::uint64_t offs = 0;
  std::uint64_t delayed = 0;

 protected:
  void StartTone(std::uint16_t) override { ++tones; }
};

// A machine of test doubles over files in memory; keys run out as status 125.
struct FuzzMachine {
  explicit FuzzMachine(std::string argument = "")
      : platform(platform::Backend{display, keys, speaker, clock, files, text},
                 std::move(argument)) {}

  testing_support::TestDisplay display;
  testing_support::QueuedKeys keys;
  SilentSpeaker speaker;
  testing_support::FakeClock clock;
  testing_support::CapturedText text;
  testing_support::MemoryFiles files;
  platform::Platform platform;
};

// The parts of an input, cut at every kPartSeparator.
inline constexpr std::string_view kPartSeparator = "\n--8<--\n";
std::vector<std::span<const std::uint8_t>> SplitParts(const std::uint8_t* data, std::size_t size);
inline Bytes ToBytes(std::span<const std::uint8_t> part) {
  return Bytes(part.begin(), part.end());
}

// Presses the keys the bytes stand for, as the BIOS gives them: a byte is a character, except
// that 0 and the byte after it are an extended key with that scan code. With `later` they are
// held back until the program waits for a key with every earlier key read.
void PressKeys(testing_support::QueuedKeys& keys, std::span<const std::uint8_t> bytes,
               bool later = false);

// The default data set's file of that name, as mkassets makes it.
const Bytes& DefaultFile(const std::string& name);
// The default data set's pictures, as the game holds them after loading.
const pictures::GamePictures& DefaultPictures();

// The screen as drawing `image` at (x, y) onto `frame` ought to leave it: every pixel of every
// whole row the block holds, where it is on the screen.
void ExpectedPutImage(platform::Framebuffer& frame, int x, int y,
                      std::span<const std::uint8_t> image);
// True when the two screens have the same pixels.
bool SamePixels(const platform::Framebuffer& a, const platform::Framebuffer& b);

}  // namespace fuzzing
