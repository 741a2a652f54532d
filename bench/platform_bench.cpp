// The drawing code on the game's heaviest screens: the title picture, a line of glyphs, the
// pit's cells, a full clear, and writing a screen shot.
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
  bool Open(platform::Framebuffer&) override { return true; }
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

// A cell of the pit as the game draws it, 20 x 20 with the outline: empty (a black bar in a
// dark grey outline) and with a stone (a black outline round the stone's picture).
void BM_EmptyCell(benchmark::State& state) {
  Drawing d;
  for (auto _ : state) {
    d.graphics.SetFillStyle(0);
    d.graphics.Bar(201, 101, 219, 119);
    d.graphics.SetColor(8);
    d.graphics.Rectangle(200, 100, 220, 120);
    benchmark::DoNotOptimize(d.graphics.Frame().pixels.data());
  }
}
BENCHMARK(BM_EmptyCell);

void BM_StoneCell(benchmark::State& state) {
  Drawing d;
  const std::vector<std::uint8_t> stone = Captured(d.graphics, 19, 19);
  for (auto _ : state) {
    d.graphics.SetColor(0);
    d.graphics.Rectangle(201, 101, 219, 119);
    d.graphics.PutImage(201, 101, stone);
    benchmark::DoNotOptimize(d.graphics.Frame().pixels.data());
  }
}
BENCHMARK(BM_StoneCell);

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
