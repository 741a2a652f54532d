/*
 * Checks the fifteen-key buffer by pushing and popping it directly, and the keyboard port by
 * queuing strokes in a test platform and reading them back. An extended key is spread over two
 * reads, so the port holds state of its own between calls. A read or wait with no key left ends
 * the run with status 125.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_platform.h"

namespace {

using platform::KeyBuffer;
using platform::KeyStroke;
using testing_support::TestPlatform;

KeyStroke Key(int n) {
  return KeyStroke::Char(static_cast<std::uint8_t>(n));
}

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheSixteenth) {
  KeyBuffer buffer;
  EXPECT_TRUE(buffer.Empty());
  for (int n = 1; n <= 15; ++n) {
    EXPECT_TRUE(buffer.Push(Key(n))) << n;
  }
  EXPECT_TRUE(buffer.Full());
  EXPECT_FALSE(buffer.Push(Key(16)));
  EXPECT_EQ(buffer.Size(), 15u);
  for (int n = 1; n <= 15; ++n) {
    EXPECT_EQ(buffer.Pop(), Key(n));
  }
  EXPECT_TRUE(buffer.Empty());
}

TEST(KeyBuffer, KeepsTheOrderAcrossTheWrap) {
  KeyBuffer buffer;
  int pushed = 0;
  int popped = 0;
  // Start part way round, then keep it nearly full through several turns.
  for (; pushed < 10; ++pushed) {
    buffer.Push(Key(pushed));
  }
  // Leaves 7, 8 and 9 queued, so the first fill below adds twelve keys, 10 to 21, and each later
  // one adds four.
  for (; popped < 7; ++popped) {
    EXPECT_EQ(buffer.Pop(), Key(popped));
  }
  while (pushed < 60) {
    while (!buffer.Full()) {
      buffer.Push(Key(pushed++));
    }
    // The expected values stop at 61, so a refused 255 that had still landed in a slot would show
    // up in a later Pop.
    EXPECT_FALSE(buffer.Push(Key(255)));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(buffer.Pop(), Key(popped++));
    }
  }
  while (!buffer.Empty()) {
    EXPECT_EQ(buffer.Pop(), Key(popped++));
  }
  EXPECT_EQ(popped, pushed);

  buffer.Push(Key(1));
  buffer.Clear();
  EXPECT_TRUE(buffer.Empty());
  buffer.Push(Key(2));
  EXPECT_EQ(buffer.Pop(), Key(2));
}

TEST(KeyboardPort, ReadsAnExtendedKeyAsZeroThenItsScanCode) {
  TestPlatform tp;
  auto& keyboard = tp.platform.keyboard;
  tp.keys.Type("a");
  tp.keys.Press(KeyStroke::Extended(0x48));
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 'a');
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 0);
  // The 0 has already used up the queued stroke; the scan code now waits in the port, not in the
  // key source.
  EXPECT_EQ(tp.keys.left(), 0u);
  EXPECT_TRUE(keyboard.KeyPressed()) << "the scan code is still to come";
  keyboard.WaitForKey();  // returns at once, with nothing queued
  EXPECT_EQ(keyboard.ReadKey(), 0x48);
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_EQ(tp.Run([&] { keyboard.ReadKey(); }), 125);
}

TEST(KeyboardPort, WaitForKeyAndKeyPressedReadNothing) {
  TestPlatform tp;
  auto& keyboard = tp.platform.keyboard;
  EXPECT_FALSE(keyboard.KeyPressed());
  tp.keys.Type("xy");
  keyboard.WaitForKey();
  keyboard.WaitForKey();
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 'x');
  EXPECT_EQ(keyboard.ReadKey(), 'y');
  EXPECT_EQ(tp.Run([&] { keyboard.WaitForKey(); }), 125);
}

TEST(KeyboardPort, ReadsMoreKeysThanTheBufferHoldsInOrder) {
  TestPlatform tp;
  // Twenty-five characters, ten more than the buffer's fifteen, so they cannot all sit in it at
  // once.
  const std::string typed = "the quick brown fox jumps";
  tp.keys.Type(typed);
  std::string read;
  while (tp.platform.keyboard.KeyPressed()) {
    read += static_cast<char>(tp.platform.keyboard.ReadKey());
  }
  EXPECT_EQ(read, typed);
}

}  // namespace
