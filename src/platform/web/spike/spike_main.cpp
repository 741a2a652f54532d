// A first program for the browser build: the pit's run removal, a DOM key and a program end,
// run under node.
#include <cstdio>

#include "core/game_settings.h"
#include "core/playfield.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "platform/web/dom_keys.h"

#ifdef TOLVO_SPIKE_ASYNCIFY
#include <emscripten.h>
#endif

namespace {

int Run() {
  core::GameSettings settings;
  settings.InitSettings();
  platform::SystemClock clock;
  platform::SeededRandom random(clock, 1);
  core::Playfield field(settings, random);
  field.ClearField();
  for (int column = 1; column <= 3; ++column) {
    core::Cell& cell = field.At(settings.rows, column);
    cell.colour = 2;
    cell.state = core::Occupied;
  }
  std::printf("removed %d stones\n", field.RemoveRuns());

  platform::web::DomKeyTranslator keys;
  platform::KeyBuffer buffer;
  platform::web::DomKeyAnswer answer =
      keys.KeyDown({.code = "ArrowLeft", .key = "ArrowLeft", .ctrl = true}, buffer);
  platform::KeyStroke stroke = buffer.Pop();
  std::printf("Ctrl+Left: %d+%d, suppress %d\n", stroke.character, stroke.scanCode,
              answer.suppressDefault);

#ifdef TOLVO_SPIKE_ASYNCIFY
  emscripten_sleep(10);  // a program's blocking wait, unwound to the browser and back
  std::printf("slept\n");
#endif
  platform::Halt(3);
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const platform::ProgramEnd& end) {
    std::printf("program ended with status %d\n", end.status);
    return end.status;
  }
}
