/*
 * Opens a text-wanted scope on the platform's keyboard, reads a key inside it, and checks that the
 * machine behind the parts was told true, then false.
 */
#include "platform/machine/parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/memory_files.h"
#include "support/test_platform.h"

namespace {

using platform::KeyBuffer;
using platform::TimeOfDay;

// The least a machine has for its backend, and a keyboard to bring up when typed text is
// wanted.
class Machine {
 public:
  std::vector<bool> wanted;

 private:
  // The hooks below are private, so Adaptors needs this friendship to call them.
  friend struct platform::machine::Adaptors;
  bool OpenScreen(platform::Framebuffer&) { return true; }
  void CloseScreen() {}
  void PollKeys(KeyBuffer&) {}
  // PollKeys supplies nothing, so the test's ReadKey gets its 13 from here.
  void WaitKeys(KeyBuffer& buffer) { buffer.Push(platform::KeyStroke::Char(13)); }
  void TextWanted(bool on) { wanted.push_back(on); }
  void SpeakerTone(std::uint16_t) {}
  void SpeakerOff() {}
  void SpeakerDelay(std::uint16_t) {}
  TimeOfDay ReadClock(const TimeOfDay*, std::uint32_t) { return {}; }
  void SetTitle(std::string_view) {}
};

TEST(PartsOf, HandTheHintThatTypedTextIsWantedToTheMachine) {
  Machine m;
  platform::machine::PartsOf<Machine> parts(m);
  testing_support::MemoryFiles files;
  testing_support::CapturedText text;
  platform::Platform p(parts.MakeBackend(files, text), "");
  {
    // The inner block ends this object's life before the check below, which expects the false sent
    // by then.
    const platform::TextWantedWhile typing(p.keyboard);
    EXPECT_EQ(p.keyboard.ReadKey(), 13);
  }
  // Comparing the whole list also fails on a repeated hint or one sent during set-up.
  EXPECT_EQ(m.wanted, (std::vector<bool>{true, false}));
}

}  // namespace
