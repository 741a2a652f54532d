#include "platform/machine/input_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scan_codes.h"

namespace {

using platform::KeyBuffer;
using platform::KeyStroke;
using platform::PointerEvent;
using platform::PointerQueue;
using platform::machine::InputQueue;

// Keys typed around a click reach the program in the order they came, however it reads.
TEST(InputQueue, KeysAndClicksComeInTheirOrder) {
  InputQueue arrivals;
  arrivals.Key(KeyStroke::Char('a'));
  arrivals.Key(KeyStroke::Char('b'));
  arrivals.Pointer(PointerEvent::Press(3, 4));
  arrivals.Pointer(PointerEvent::Drag(5, 6));
  arrivals.Key(KeyStroke::Extended(platform::scan::kUp));
  EXPECT_EQ(arrivals.Count(), 5u);

  KeyBuffer keys;
  PointerQueue pointer;
  arrivals.Deliver(keys, &pointer, true);
  // The keys before the click; the click waits for them to be read.
  ASSERT_EQ(keys.Size(), 2u);
  EXPECT_TRUE(pointer.Empty());
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('a'));
  arrivals.Deliver(keys, &pointer, true);
  EXPECT_TRUE(pointer.Empty());
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('b'));

  // Then the clicks; the key after them waits for them.
  arrivals.Deliver(keys, &pointer, true);
  EXPECT_TRUE(keys.Empty());
  ASSERT_EQ(pointer.Size(), 2u);
  EXPECT_EQ(pointer.Pop(), PointerEvent::Press(3, 4));
  arrivals.Deliver(keys, &pointer, true);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(pointer.Pop(), PointerEvent::Drag(5, 6));

  arrivals.Deliver(keys, &pointer, true);
  ASSERT_EQ(keys.Size(), 1u);
  EXPECT_EQ(keys.Pop(), KeyStroke::Extended(platform::scan::kUp));
  EXPECT_TRUE(arrivals.Empty());
  EXPECT_EQ(arrivals.Count(), 5u);
}

TEST(InputQueue, WithoutAPointerQueueClicksGoAndKeysPass) {
  InputQueue arrivals;
  arrivals.Key(KeyStroke::Char('a'));
  arrivals.Pointer(PointerEvent::Press(1, 1));
  arrivals.Key(KeyStroke::Char('b'));
  KeyBuffer keys;
  arrivals.Deliver(keys, nullptr, true);
  ASSERT_EQ(keys.Size(), 2u);
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('a'));
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('b'));
  EXPECT_TRUE(arrivals.Empty());
}

// A full type-ahead buffer drops the keys that do not fit, as the BIOS does, and the ones
// after them still come once there is room.
TEST(InputQueue, KeysBeyondAFullBufferAreDropped) {
  InputQueue arrivals;
  for (int i = 0; i < 20; ++i) {
    arrivals.Key(KeyStroke::Char(static_cast<std::uint8_t>('a' + i)));
  }
  KeyBuffer keys;
  arrivals.Deliver(keys, nullptr, true);
  EXPECT_TRUE(keys.Full());
  EXPECT_TRUE(arrivals.Empty());
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('a'));
  arrivals.Key(KeyStroke::Char('z'));
  arrivals.Deliver(keys, nullptr, true);
  for (int i = 1; i < 15; ++i) {
    EXPECT_EQ(keys.Pop(), KeyStroke::Char(static_cast<std::uint8_t>('a' + i)));
  }
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('z'));

  // A program that never looks keeps a bounded number.
  for (std::size_t i = 0; i < InputQueue::kMost + 10; ++i) {
    arrivals.Key(KeyStroke::Char('x'));
  }
  EXPECT_EQ(arrivals.Count(), 21 + InputQueue::kMost);
}

// Where the program reads its clicks before its keys, a key need not wait for them; a click
// still waits for the keys before it.
TEST(InputQueue, KeysBesideClicksStillLetClicksWaitForEarlierKeys) {
  InputQueue arrivals;
  arrivals.Pointer(PointerEvent::Press(1, 2));
  arrivals.Key(KeyStroke::Char('a'));
  arrivals.Pointer(PointerEvent::Press(3, 4));
  KeyBuffer keys;
  PointerQueue pointer;
  arrivals.Deliver(keys, &pointer, false);
  ASSERT_EQ(pointer.Size(), 1u);
  ASSERT_EQ(keys.Size(), 1u);
  EXPECT_EQ(keys.Pop(), KeyStroke::Char('a'));
  EXPECT_FALSE(arrivals.Empty());
  arrivals.Deliver(keys, &pointer, false);
  ASSERT_EQ(pointer.Size(), 2u);
  EXPECT_EQ(pointer.Pop(), PointerEvent::Press(1, 2));
  EXPECT_EQ(pointer.Pop(), PointerEvent::Press(3, 4));
  EXPECT_TRUE(arrivals.Empty());
}

// Each key lost to a full buffer is told with where it came from; an unbounded queue keeps
// every arrival until it is delivered.
TEST(InputQueue, DroppedKeysAreToldWithTheirSource) {
  InputQueue arrivals(InputQueue::kUnbounded);
  for (int i = 0; i < 300; ++i) {
    EXPECT_TRUE(arrivals.Key(KeyStroke::Char('k'), 100 + i));
  }
  KeyBuffer keys;
  std::vector<int> lost;
  arrivals.Deliver(keys, nullptr, false, [&](int from) { lost.push_back(from); });
  EXPECT_TRUE(keys.Full());
  ASSERT_EQ(lost.size(), 300 - KeyBuffer::kCapacity);
  EXPECT_EQ(lost.front(), 100 + static_cast<int>(KeyBuffer::kCapacity));
  EXPECT_EQ(lost.back(), 399);
}

}  // namespace
