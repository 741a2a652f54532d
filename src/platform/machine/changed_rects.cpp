#include "platform/machine/changed_rects.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::machine {

namespace {

// Where one row of a tile differs: its first and last differing pixel, -1 when it does not.
// Compared a word at a time, the bytes found from the differing bits.
struct TileRowChange {
  int first = -1;
  int last = -1;
};

TileRowChange CompareTileRow(const std::uint8_t* now, const std::uint8_t* was) {
  static_assert(kChangeTileWidth == 16);
  std::uint64_t a[2];
  std::uint64_t b[2];
  std::memcpy(a, now, sizeof a);
  std::memcpy(b, was, sizeof b);
  const std::uint64_t low = a[0] ^ b[0];
  const std::uint64_t high = a[1] ^ b[1];
  if ((low | high) == 0) {
    return {};
  }
  if constexpr (std::endian::native == std::endian::little) {
    return {low != 0 ? std::countr_zero(low) / 8 : 8 + std::countr_zero(high) / 8,
            high != 0 ? 15 - std::countl_zero(high) / 8 : 7 - std::countl_zero(low) / 8};
  } else {
    TileRowChange change;
    for (int i = 0; i < kChangeTileWidth; ++i) {
      if (now[i] != was[i]) {
        change.first = change.first < 0 ? i : change.first;
        change.last = i;
      }
    }
    return change;
  }
}

std::int64_t Area(const PixelRect& r) {
  return std::int64_t{r.w} * r.h;
}

PixelRect Around(const PixelRect& a, const PixelRect& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

bool Joins(const PixelRect& a, const PixelRect& b, std::int64_t waste) {
  return Area(Around(a, b)) - Area(a) - Area(b) <= waste;
}

}  // namespace

void ChangedRects(Framebuffer& frame, ShownPixels& shown, std::vector<PixelRect>& rects) {
  static_assert(kScreenWidth % kChangeTileWidth == 0 && kScreenHeight % kChangeTileHeight == 0);
  static_assert(kChangeTileWidth == Framebuffer::kColumnWidth);
  constexpr int kColumns = kScreenWidth / kChangeTileWidth;
  // What changed in each tile of the band of rows being looked at.
  struct Box {
    int left, right, top, bottom;
  };
  std::array<Box, kColumns> boxes{};
  rects.clear();
  for (int band = 0; band < kScreenHeight; band += kChangeTileHeight) {
    boxes.fill(Box{kScreenWidth, -1, 0, 0});
    bool any = false;
    for (int y = band; y < band + kChangeTileHeight; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * kScreenWidth;
      const std::uint8_t* now = frame.pixels.data() + start;
      std::uint8_t* was = shown.data() + start;
      std::uint64_t columns = frame.changedColumns[static_cast<std::size_t>(y)];
      frame.changedColumns[static_cast<std::size_t>(y)] = 0;
      while (columns != 0) {
        const int t = std::countr_zero(columns);
        columns &= columns - 1;
        const int at = t * kChangeTileWidth;
        const TileRowChange change = CompareTileRow(now + at, was + at);
        if (change.first < 0) {
          continue;
        }
        const int l = at + change.first;
        const int r = at + change.last;
        std::memcpy(was + at, now + at, kChangeTileWidth);
        Box& box = boxes[static_cast<std::size_t>(t)];
        if (box.right < 0) {
          box.top = y;
        }
        box.left = std::min(box.left, l);
        box.right = std::max(box.right, r);
        box.bottom = y;
        any = true;
      }
    }
    if (!any) {
      continue;
    }
    for (const Box& box : boxes) {
      if (box.right >= 0) {
        rects.push_back({box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1});
      }
    }
  }
}

void JoinRects(std::vector<PixelRect>& rects, std::int64_t waste) {
  // rects[0, kept) are the joined ones. The newest are the likeliest to join the next, which
  // lies below or beside them, so they are looked at first.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    PixelRect r = rects[i];
    std::size_t into = kept;
    for (std::size_t k = kept; k-- > 0;) {
      if (Joins(rects[k], r, waste)) {
        into = k;
        break;
      }
    }
    if (into == kept) {
      rects[kept++] = r;
      continue;
    }
    rects[into] = Around(rects[into], r);
    // Grown, it may now join others.
    for (std::size_t k = kept; k-- > 0;) {
      if (k != into && Joins(rects[k], rects[into], waste)) {
        rects[into] = Around(rects[into], rects[k]);
        rects[k] = rects[--kept];
        if (into == kept) {
          into = k;
        }
        k = kept;  // from the end again
      }
    }
  }
  rects.resize(kept);
}

}  // namespace platform::machine
