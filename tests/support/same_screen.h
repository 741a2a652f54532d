/*
 * Compares two framebuffers and words the outcome as a gtest result, so a failed check tells how
 * many pixels differ and where the first one is.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/framebuffer.h"

namespace testing_support {

// Where two screens differ: nothing when they are the same pixel for pixel.
inline ::testing::AssertionResult SameScreen(const platform::Framebuffer& actual,
                                             const platform::Framebuffer& expected) {
  int count = 0;
  int firstX = 0;
  int firstY = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      // Equal pixels stop at the first test, so count++ counts just the differing ones, and it
      // yields 0 only for the first, whose place is kept.
      if (actual.At(x, y) != expected.At(x, y) && count++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (count == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << count << " pixels differ, the first at (" << firstX
                                       << ", " << firstY << "): " << int{actual.At(firstX, firstY)}
                                       << " instead of " << int{expected.At(firstX, firstY)};
}

}  // namespace testing_support
