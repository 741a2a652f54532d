// The three programs in a browser tab: the page names the program and its argument
// ("tolvo", "picedit FILE", "tuneedit FILE") and runs it in the directory of its files, and
// again from its start each time the player asks once it has ended.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "apps/programs.h"
#include "platform/machine/screen_place.h"
#include "platform/platform.h"
#include "platform/web/web_machine.h"

namespace {

platform::web::Machine* machine = nullptr;
// The program the page runs.
const apps::Program* program = nullptr;

platform::web::DomKeyEvent EventOf(const char* code, const char* key, int flags) {
  platform::web::DomKeyEvent event{.code = code, .key = key};
  event.shift = (flags & 1) != 0;
  event.ctrl = (flags & 2) != 0;
  event.alt = (flags & 4) != 0;
  event.meta = (flags & 8) != 0;
  event.altGraph = (flags & 16) != 0;
  if ((flags & 32) != 0) {
    event.numLock = (flags & 64) != 0;
  }
  event.repeat = (flags & 128) != 0;
  event.composing = (flags & 256) != 0;
  return event;
}

}  // namespace

// The page's calls, made while the program waits. Flags of a key: 1 Shift, 2 Ctrl, 4 Alt,
// 8 Meta, 16 AltGraph, 32 Num Lock known and 64 on, 128 a repeat, 256 composing. The answer:
// 1 prevent the browser's action, 2 switch full screen.
extern "C" {

// Where the page writes a key's code and key, each a string of up to kKeyTextHalf bytes with
// its end.
constexpr int kKeyTextHalf = 64;
char keyText[2 * kKeyTextHalf];

EMSCRIPTEN_KEEPALIVE char* tolvo_key_text() {
  return keyText;
}

EMSCRIPTEN_KEEPALIVE int tolvo_key_text_half() {
  return kKeyTextHalf;
}

EMSCRIPTEN_KEEPALIVE int tolvo_key_down(const char* code, const char* key, int flags) {
  if (machine == nullptr) {
    return 0;
  }
  const platform::web::DomKeyAnswer answer = machine->KeyDown(EventOf(code, key, flags));
  return (answer.suppressDefault ? 1 : 0) | (answer.toggleFullScreen ? 2 : 0);
}

EMSCRIPTEN_KEEPALIVE void tolvo_key_up(const char* code, const char* key, int flags) {
  if (machine != nullptr) {
    machine->KeyUp(EventOf(code, key, flags));
  }
}

EMSCRIPTEN_KEEPALIVE void tolvo_blur() {
  if (machine != nullptr) {
    machine->LostFocus();
  }
}

// The page went out of sight (hidden or frozen), or came back in sight.
EMSCRIPTEN_KEEPALIVE void tolvo_page_away(int away) {
  platform::web::SetPageAway(away != 0);
  if (away != 0 && machine != nullptr) {
    machine->WentAway();
  }
}

// The program's steady clock, which the page's waits go by.
EMSCRIPTEN_KEEPALIVE double tolvo_steady_ns() {
  return static_cast<double>(platform::web::SteadyNs());
}

// A click for a program that takes the mouse; `kind` 0: the button went down, 1: a move with
// it held.
EMSCRIPTEN_KEEPALIVE void tolvo_pointer(int kind, int x, int y) {
  if (machine != nullptr && program->mouse) {
    machine->Pointer(
        kind == 0 ? platform::PointerEvent::Kind::kPress : platform::PointerEvent::Kind::kDrag, x,
        y);
  }
}

// A game controller's button (standard layout) or axis, for a program that takes controllers;
// each answers the keys it gave.
EMSCRIPTEN_KEEPALIVE int tolvo_pad_button(int pad, int button, int down) {
  return machine != nullptr && program->gamepads ? machine->PadButton(pad, button, down != 0) : 0;
}

EMSCRIPTEN_KEEPALIVE int tolvo_pad_axis(int pad, int axis, double position) {
  return machine != nullptr && program->gamepads ? machine->PadAxis(pad, axis, position) : 0;
}

EMSCRIPTEN_KEEPALIVE void tolvo_pad_gone(int pad) {
  if (machine != nullptr) {
    machine->PadGone(pad);
  }
}

// A touch button of the page's, named by its key as the headless runner names keys ("up",
// "space", "p"), went down (1) or up (0); answers the keys it gave.
EMSCRIPTEN_KEEPALIVE int tolvo_touch_button(const char* name, int down) {
  return machine != nullptr ? machine->TouchButton(name, down != 0) : 0;
}

// Where the picture goes in a room of `width` x `height` device pixels: x, y, width, height and
// the whole multiple it is first enlarged by (machine::ScreenPlace).
EMSCRIPTEN_KEEPALIVE const int* tolvo_place_screen(int width, int height) {
  static int place[5];
  const platform::machine::ScreenPlace p =
      platform::machine::PlaceScreen(width, height, platform::machine::Scaling::kFill);
  place[0] = p.x;
  place[1] = p.y;
  place[2] = p.width;
  place[3] = p.height;
  place[4] = p.prescale;
  return place;
}

// The picture's bytes when it has changed since the page last took them, else null; then
// tolvo_frame_rects: how many rectangles they changed in, and each one's x, y, width and height.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tolvo_frame() {
  return machine != nullptr ? machine->TakeFrame() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const int* tolvo_frame_rects() {
  static std::vector<int> rects;
  rects.assign(1, 0);
  if (machine != nullptr) {
    for (const platform::machine::PixelRect& r : machine->TakenRects()) {
      rects.insert(rects.end(), {r.x, r.y, r.w, r.h});
    }
    rects[0] = static_cast<int>(rects.size() / 4);
  }
  return rects.data();
}

// The hundredths of the day of the program's last clock reading, -1 before its first.
EMSCRIPTEN_KEEPALIVE int tolvo_last_reading() {
  return machine != nullptr ? machine->LastReading() : -1;
}

// For the sound's tests: how often the speaker came too late, by the program or by the audio.
EMSCRIPTEN_KEEPALIVE double tolvo_speaker_late() {
  return machine != nullptr
             ? static_cast<double>(machine->LateSpeakerCalls() + machine->LateSpeakerChanges())
             : 0;
}

EMSCRIPTEN_KEEPALIVE void tolvo_audio_start() {
  if (machine != nullptr) {
    machine->StartAudio();
  }
}

EMSCRIPTEN_KEEPALIVE const std::int16_t* tolvo_audio(int frames) {
  return machine != nullptr ? machine->RenderAudio(frames) : nullptr;
}

}  // extern "C"

// Into the directory of the files, with the saves IndexedDB kept put back.
EM_JS(void, tolvo_js_begin, (), { Module.tolvoBegin(); });
// A run's machine is there: the page's sound, if it has started, plays it.
EM_JS(void, tolvo_js_run_starts, (), { Module.tolvoRunStarts(); });
EM_JS(void, tolvo_js_ended, (int status), { Module.tolvoEnded(status); });
// Until the player asks for the program again (1); at once, with 0, where no one can ask.
EM_ASYNC_JS(int, tolvo_js_again, (), { return await Module.tolvoAgain(); });

namespace {

// The program from its start, on a machine of its own; the files stay as the last run left
// them.
int RunOnce(int argc, char** argv) {
  auto owned = std::make_unique<platform::web::Machine>();
  machine = owned.get();
  tolvo_js_run_starts();
  int status = 0;
  {
    platform::Platform platform(machine->GetBackend(), argc > 2 ? argv[2] : "");
    status = platform::RunProgram(platform, [&] { return program->run(platform); });
  }
  machine = nullptr;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  tolvo_js_begin();
  // A name the table does not have runs the game.
  program = apps::FindProgram(argc > 1 ? argv[1] : "tolvo");
  if (program == nullptr) {
    program = &apps::Programs().front();
  }
  for (;;) {
    const int status = RunOnce(argc, argv);
    tolvo_js_ended(status);
    if (tolvo_js_again() == 0) {
      // Exit keeps the status, which ASYNCIFY would lose on a return.
      std::exit(status);
    }
  }
}
