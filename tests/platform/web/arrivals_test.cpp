#include "platform/web/arrivals.h"

#include <gtest/gtest.h>

#include "platform/scan_codes.h"

namespace {

using platform::KeyBuffer;
using platform::KeyStroke;
using platform::PointerEvent;
using platform::PointerQueue;
using platform::web::Arrivals;

// Keys typed around a click reach the program in the order they came, however it reads.
TEST(Arrivals, KeysAndClicksComeInTheirOrder) {
  Arrivals arrivals;
  arrivals.Key(KeyStroke::Char('a'));
  arrivals.Key(KeyStroke::Char('b'));
  arrivals.Pointer(PointerEvent::Press(3, 4));
  arrivals.Pointer(PointerEvent::Drag(5, 6));
  arrivals.Key(KeyStroke::Extended(platform::scan::kUp));
  EXPECT_EQ(arrivals.Count(), 5u);

  KeyBuffer keys;
  PointerQueue pointer;
  arrivals.Deliver(keys, &pointer);
  // The keys before the click; the click waits for them to be read.
  ASSERT_EQ(keys.Size(), 2u);
  EXPECT_TRUE(pointer.Empty());
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('a'));
  arrivals.Deliver(keys, &pointer);
  EXPECT_TRUE(pointer.Empty());
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('b'));

  // Then the clicks; the key after them waits for them.
  arrivals.Deliver(keys, &pointer);
  EXPECT_TRUE(keys.Empty());
  ASSERT_EQ(pointer.Size(), 2u);
  EXPECT_EQ(pointer.Pop(), PointerEvent::Press(3, 4));
  arrivals.Deliver(keys, &pointer);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(pointer.Pop(), PointerEvent::Drag(5, 6));

  arrivals.Deliver(keys, &pointer);
  ASSERT_EQ(keys.Size(), 1u);
  EXPECT_EQ(keys.Pop(), KeyStroke::Extended(platform::scan::kUp));
  EXPECT_TRUE(arrivals.Empty());
  EXPECT_EQ(arrivals.Count(), 5u);
}

TEST(Arrivals, WithoutAPointerQueueClicksGoAndKeysPass) {
  Arrivals arrivals;
  arrivals.Key(KeyStroke::Char('a'));
  arrivals.Pointer(PointerEvent::Press(1, 1));
  arrivals.Key(KeyStroke::Char('b'));
  KeyBuffer keys;
  arrivals.Deliver(keys, nullptr);
  ASSERT_EQ(keys.Size(), 2u);
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('a'));
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('b'));
  EXPECT_TRUE(arrivals.Empty());
}

// A full type-ahead buffer drops the keys that do not fit, as the BIOS does, and the ones
// after them still come once there is room.
TEST(Arrivals, KeysBeyondAFullBufferAreDropped) {
  Arrivals arrivals;
  for (int i = 0; i < 20; ++i) {
    arrivals.Key(KeyStroke::Char(static_cast<std::uint8_t>('a' + i)));
  }
  KeyBuffer keys;
  arrivals.Deliver(keys, nullptr);
  EXPECT_TRUE(keys.Full());
  EXPECT_TRUE(arrivals.Empty());
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('a'));
  arrivals.Key(KeyStroke::Char('z'));
  arrivals.Deliver(keys, nullptr);
  for (int i = 1; i < 15; ++i) {
    EXPECT_EQ(keys.Pop(), KeyStroke::Char(static_cast<std::uint8_t>('a' + i)));
  }
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('z'));

  // A program that never looks keeps a bounded number.
  for (std::size_t i = 0; i < Arrivals::kMost + 10; ++i) {
    arrivals.Key(KeyStroke::Char('x'));
  }
  EXPECT_EQ(arrivals.Count(), 21 + Arrivals::kMost);
}

}  // namespace
