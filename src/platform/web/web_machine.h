#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_service.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/machine/gamepad.h"
#include "platform/machine/input_queue.h"
#include "platform/machine/paced_parts.h"
#include "platform/machine/parts.h"
#include "platform/machine/speaker_output.h"
#include "platform/machine/touch_keys.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "platform/web/dom_keys.h"
#include "platform/web/frame_rgba.h"

namespace platform::web {

// The page's steady clock (performance.now()), and the clock the program reads, in nanoseconds.
// Both stand still while the page is out of sight.
std::int64_t SteadyNs();
std::int64_t RealNs();
// The page is out of sight (hidden, or frozen), or in sight again. Meanwhile the program's
// clocks stand still, so it goes on as if the machine had been paused.
void SetPageAway(bool away);

// The browser tab: the framebuffer on the page's canvas, keys and clicks from the page, the
// speaker through Web Audio, the browser's clock, files in the page's file system (saves kept
// in IndexedDB).
//
// The program runs on the page's only thread, so every wait hands the thread back to the
// browser (ASYNCIFY) and the page's events, its drawing and the audio callback run meanwhile.
// It waits where the window sleeps, as the pacer lets it (see machine::Pacer): at a reading
// the program has said nothing is due before, in a delay, a paced frame and a wait for a key.
// A program that never waits is still given a turn every little while, so the page stays
// alive.
class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Backend GetBackend();

  // The page's side, called from its event handlers while the program waits.
  DomKeyAnswer KeyDown(const DomKeyEvent& event);
  void KeyUp(const DomKeyEvent& event) { translator_.KeyUp(event); }
  void LostFocus() {
    translator_.Reset();
    touch_.Reset();
  }
  // The page went out of sight: what is held is let go, and nothing repeats.
  void WentAway() {
    translator_.Reset();
    touch_.Reset();
    pads_.EndRepeats();
  }
  // A click or drag at canvas pixel (x, y).
  void Pointer(PointerEvent::Kind kind, int x, int y);
  // Controller `pad`'s button (standard layout) went down or up, or an axis moved (-1 to 1).
  // Each answers how many keys it gave.
  int PadButton(int pad, int button, bool down);
  int PadAxis(int pad, int axis, double position);
  // The controller is gone: what it held is let go.
  void PadGone(int pad) { pads_.Remove(pad); }
  // The page's touch button for key `name` (machine::TouchKeys) went down or up; answers how
  // many keys it gave.
  int TouchButton(std::string_view name, bool down);
  // The canvas's picture, when it has changed since the page last took it; nullptr otherwise.
  const std::uint8_t* TakeFrame();
  // The rectangles of the picture that the last TakeFrame changed, in framebuffer pixels.
  const std::vector<machine::PixelRect>& TakenRects() const { return picture_.Changed(); }
  // The hundredths of the day of the program's last clock reading, -1 before its first: the
  // page hands it to the tests with each frame.
  int LastReading() const {
    const std::optional<TimeOfDay> last = paced_.pacer().LastReading();
    return last ? static_cast<int>(HundredthsOfDay(*last)) : -1;
  }
  // Web Audio has started: the speaker sounds from the next call on.
  void StartAudio();
  // After this long with nothing sounding, the page lets Web Audio rest (its callback costs the
  // page's thread even in silence); the next tone wakes it.
  static constexpr std::int64_t kRestAudioAfterNs = 2'000'000'000;
  // The audio callback: the next `frames` samples, or nullptr before StartAudio.
  const std::int16_t* RenderAudio(int frames);
  // For the sound's tests, as the window's machine counts them: the speaker's calls that came
  // too late to keep a tune on its frames (a busy machine held the program up), and its
  // changes that reached the audio after it had rendered their frame.
  std::int64_t LateSpeakerCalls() const;
  std::int64_t LateSpeakerChanges() const;

 private:
  // The services' adaptors (machine/parts.h).
  friend struct machine::Adaptors;
  using Paced = machine::PacedParts<Machine, SteadyNs, RealNs>;
  friend Paced;
  class TextPart;
  class FilesPart;

  bool OpenScreen(Framebuffer& frame);
  void CloseScreen();
  void PaceFrame() { paced_.pacer().PaceFrame(); }
  // Hands the thread to the browser until `deadlineNs` of the steady clock, or with
  // `untilArrivalsPast` until the count of keys and clicks differs from it, whichever is first.
  void WaitUntil(std::int64_t deadlineNs, std::optional<std::uint64_t> untilArrivalsPast);
  // For the pacer (machine::PacerDevice).
  std::uint64_t Arrivals() const { return arrived_.Count(); }
  std::uint64_t Drawn() const { return frame_ != nullptr ? frame_->version : 0; }
  // A turn for the browser when the program has not given it one for a while.
  void KeepAlive();
  void Deliver(KeyBuffer& buffer);
  // The keys in `typed` join the ones that have arrived.
  int Arrive(KeyBuffer& typed);
  void PollKeys(KeyBuffer& buffer);
  void WaitKeys(KeyBuffer& buffer);
  void WaitInput(KeyBuffer& buffer, PointerQueue& pointer);
  // The page puts its text field in front while the program wants typed text, so that a
  // phone's keyboard comes up.
  void TextWanted(bool wanted);
  TimeOfDay ReadClock(const TimeOfDay* last, std::uint32_t hundredths);
  // For the speaker (machine::PartsOf): the sound does not rest while a call runs, and a tone
  // wakes it if it rests. The timeline is taken at the start of each call, so a call (a delay,
  // during which the audio may start) ends on the timeline it began on. Silence keeps its
  // timing until the page may sound; then a timeline on the device.
  machine::SpeakerOutput::Call SpeakerCall(bool tone);
  machine::TimelineSpeaker& SpeakerTimeline() { return sound_.Timeline(); }
  // Lets the sound rest when it has been quiet long enough, outside the speaker's calls.
  void RestQuietAudio();
  // Before a tone: the sound wakes if it rests.
  void WakeAudio();
  void SetTitle(std::string_view title);

  Framebuffer* frame_ = nullptr;
  std::uint64_t shownVersion_ = 0;
  bool repaint_ = false;
  RgbaPicture picture_;

  std::int64_t lastTurnNs_ = 0;  // when the browser last had the thread
  int looksSinceTurn_ = 0;

  DomKeyTranslator translator_;
  machine::GamepadSet pads_;
  machine::TouchKeys touch_;
  machine::InputQueue arrived_;
  PointerQueue* pointer_ = nullptr;

  std::vector<std::int16_t> samples_;
  bool audioResting_ = false;
  Paced paced_;
  machine::SpeakerOutput sound_;

  machine::PartsOf<Machine> parts_;
  std::unique_ptr<TextPart> text_;
  std::unique_ptr<FilesPart> files_;
};

}  // namespace platform::web
