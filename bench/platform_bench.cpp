// The drawing code on the game's heaviest screens: the title picture, a line of glyphs, a full
// clear, and writing a screen shot.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/png_writer.h"
#include "platform/image.h"
#include "platform/text_screen.h"

namespace {

class OpenDisplay : public platform::Display {
 public:
  bool Open(const platform::Framebuffer&) override { return true; }
  void Close() override {}
};

struct Drawing {
  Drawing() : text(quiet, quiet), graphics(display, text) { graphics.InitGraph(); }
  std::ostringstream quiet;
  OpenDisplay display;
  platform::StreamTextScreen text;
  platform::Graphics graphics;
};

std::vector<std::uint8_t> Captured(platform::Graphics& g, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      g.PutPixel(x, y, (x * 7 + y * 3) % 16);
  }
  std::vector<std::uint8_t> image(platform::ImageDataSize(width, height) + 3);
  g.GetImage(0, 0, width - 1, height - 1, image);
  return image;
}

void BM_PutImageTitle(benchmark::State& state) {
  Drawing d;
  const std::vector<std::uint8_t> title = Captured(d.graphics, 288, 172);
  for (auto _ : state) {
    d.graphics.PutImage(175, 145, title);
    benchmark::DoNotOptimize(d.graphics.Frame().pixels.data());
  }
}
BENCHMARK(BM_PutImageTitle);

void BM_PutImageGlyphLine(benchmark::State& state) {
  Drawing d;
  const std::vector<std::uint8_t> glyph = Captured(d.graphics, 12, 11);
  for (auto _ : state) {
    for (int i = 0; i < 53; ++i)
      d.graphics.PutImage(12 * i, 100, glyph);
    benchmark::DoNotOptimize(d.graphics.Frame().pixels.data());
  }
}
BENCHMARK(BM_PutImageGlyphLine);

void BM_ClearScreen(benchmark::State& state) {
  Drawing d;
  for (auto _ : state) {
    d.graphics.ClearViewPort();
    benchmark::DoNotOptimize(d.graphics.Frame().pixels.data());
  }
}
BENCHMARK(BM_ClearScreen);

void BM_WriteScreenPng(benchmark::State& state) {
  Drawing d;
  Captured(d.graphics, 640, 480);
  std::string error;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        platform::headless::WriteScreenPng("/tmp/tolvo-bench-shot.png", d.graphics.Frame(), error));
  }
  std::remove("/tmp/tolvo-bench-shot.png");
}
BENCHMARK(BM_WriteScreenPng);

}  // namespace
