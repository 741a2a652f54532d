/*
 * Runs a loop under platform::RunProgram that reads one key at a time, logs its code with the
 * clock reading, and then acts on it. Logging comes before the action, so the time shown is when
 * the key was read and not when a delay or drawing finished. The loop ends through the Esc case or
 * the run-time error.
 */
#include "platform/platform.h"

#include <cstdio>
#include <string>

#include "platform/image.h"
#include "support/demo_program.h"

namespace testing_support {

namespace {

std::string Clock(platform::Platform& p) {
  platform::TimeOfDay t = p.clock.GetTime();
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", t.hour, t.minute, t.second, t.hundredth);
  return text;
}

void DrawEverything(platform::Graphics& g) {
  g.SetFillStyle(1);
  g.Bar(10, 10, 109, 59);
  g.SetColor(14);
  g.Rectangle(120, 10, 219, 59);
  g.SetColor(12);
  g.Line(230, 10, 329, 59);
  g.MoveTo(340, 59);
  g.LineTo(390, 10);
  g.LineTo(439, 59);
  g.SetColor(11);
  g.Circle(500, 35, 25);
  g.PutPixel(560, 35, 15);
  // One swatch per colour, 36 pixels wide and 38 apart: colour 0 covers x 10 to 45, colour 15
  // covers 580 to 615.
  for (int c = 0; c < 16; ++c) {
    g.SetFillStyle(c);
    g.Bar(10 + 38 * c, 80, 45 + 38 * c, 115);
  }
  // The corners are inclusive, so 10 to 109 by 10 to 59 is 100 by 50 pixels, the size the buffer
  // is made for.
  std::uint8_t image[platform::ImageDataSize(100, 50)];
  g.GetImage(10, 10, 109, 59, image);
  g.PutImage(10, 130, image);
  g.SetColor(15);
  g.OutTextXY(10, 200, "The quick brown fox jumps over the lazy dog. 0123456789");
}

}  // namespace

int RunDemo(platform::Platform& p) {
  return platform::RunProgram(p, [&] {
    p.text.WriteLine("demo " + p.argument);
    for (;;) {
      const std::uint8_t c = p.keyboard.ReadKey();
      p.text.WriteLine("key " + std::to_string(c) + " at " + Clock(p));
      switch (c) {
        case 'g':
          p.graphics.InitGraph();
          DrawEverything(p.graphics);
          break;
        case 'q':
          p.graphics.RestoreCrtMode();
          break;
        case 's':
          p.speaker.Sound(440);
          p.speaker.Delay(100);
          p.speaker.Sound(18);
          p.speaker.Sound(880);
          p.speaker.Delay(50);
          p.speaker.NoSound();
          break;
        case 'd':
          p.speaker.Delay(1000);
          break;
        case 'p':
          // The loop only polls; the key that ends it is left for the next ReadKey, and so is
          // logged after the "waiting" line.
          while (!p.keyboard.KeyPressed()) {
          }
          p.text.WriteLine("waiting at " + Clock(p));
          break;
        case 'w':
          p.keyboard.WaitForKey();
          p.text.WriteLine("waiting at " + Clock(p));
          break;
        case 'e':
          p.RuntimeError(2, "Demo");
        case 27:
          return 0;
        default:
          break;
      }
    }
  });
}

}  // namespace testing_support
