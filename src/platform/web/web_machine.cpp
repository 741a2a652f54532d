#include "platform/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <ctime>
#include <span>

#include "platform/machine/clocks.h"
#include "platform/machine/paced_parts.h"
#include "platform/machine/parts.h"
#include "platform/machine/paused_clock.h"
#include "platform/web/pad_layout.h"

// The page's side of the machine lives in page/machine.js, as functions of Module.

// Hands the thread back until the deadline (nanoseconds of performance.now(), as SteadyNs
// reckons them) or, with `untilInput`, the next key or click.
EM_ASYNC_JS(void, tolvo_js_nap, (double deadline_ns, int until_input),
            { await Module.tolvoNap(deadline_ns, until_input != 0); });
EM_JS(void, tolvo_js_graphics, (int on), { Module.tolvoGraphics(on != 0); });
EM_JS(void, tolvo_js_frame_changed, (), { Module.tolvoFrameChanged(); });
EM_JS(void, tolvo_js_line, (const char* text, int length, int error),
      { Module.tolvoLine(UTF8ToString(text, length), error != 0); });
EM_JS(void, tolvo_js_title, (const char* text, int length),
      { Module.tolvoTitle(UTF8ToString(text, length)); });
EM_JS(void, tolvo_js_saved, (const char* name, int length),
      { Module.tolvoSaved(UTF8ToString(name, length)); });
// Until the page has brought in IndexedDB's copy of the file, which another tab may have saved.
EM_ASYNC_JS(void, tolvo_js_fetch, (const char* name, int length),
            { await Module.tolvoFetch(UTF8ToString(name, length)); });
EM_JS(int, tolvo_js_clock_start, (), { return Module.tolvoClockStart; });
EM_JS(void, tolvo_js_audio_rest, (int rest), { Module.tolvoAudioRest(rest != 0); });
EM_JS(void, tolvo_js_text_wanted, (int wanted), { Module.tolvoTextWanted(wanted != 0); });

namespace platform::web {

namespace {

// The longest the program keeps the thread without giving the page a turn.
constexpr std::int64_t kTurnEveryNs = 50'000'000;
// Or after this many looks (polls, clock readings) without one, for this long.
constexpr int kLooksPerTurn = 1000;
constexpr std::int64_t kLookWaitNs = 1'000'000;
constexpr std::size_t kQueueCapacity = 1024;

// How far the page's starting reading (hundredths of the day, or -1 for none) puts the clock
// from the computer's, taken at `real`.
std::int64_t ClockShiftNs(std::int64_t real) {
  const int start = tolvo_js_clock_start();
  if (start < 0) {
    return 0;
  }
  const TimeOfDay now = SystemClock::At(real / 1'000'000'000, real % 1'000'000'000);
  const std::int64_t ofDay = std::int64_t{HundredthsOfDay(now)} * machine::kNsPerHundredth +
                             real % machine::kNsPerHundredth;
  return std::int64_t{start} * machine::kNsPerHundredth - ofDay;
}

std::int64_t PerformanceNowNs() {
  return static_cast<std::int64_t>(emscripten_get_now() * 1e6);
}

// The computer's clock, or with the page's ?clock=HH:MM:SS.hh one whose first reading is
// that time, as the headless runner's --clock gives; it runs on at the computer's pace.
std::int64_t ShiftedWallNs() {
  const std::int64_t real = machine::WallClockNs();
  static const std::int64_t shift = ClockShiftNs(real);
  return real + shift;
}

// The page's, not a program's: a program that starts again goes on on the same clocks.
struct PageClocks {
  machine::PausedClock steady;
  machine::PausedClock real;
};

PageClocks& Clocks() {
  static PageClocks clocks;
  return clocks;
}

// A save that has taken its name's place is written through to IndexedDB.
class SavedFile : public OpenFile {
 public:
  SavedFile(std::unique_ptr<OpenFile> inner, std::string name)
      : inner_(std::move(inner)), name_(std::move(name)) {}
  int Read(std::span<std::uint8_t> into, std::size_t& got) override {
    return inner_->Read(into, got);
  }
  int Write(std::span<const std::uint8_t> bytes) override { return inner_->Write(bytes); }
  int Size(std::uint64_t& size) override { return inner_->Size(size); }
  int Position(std::uint64_t& position) override { return inner_->Position(position); }
  int Close() override {
    const int error = inner_->Close();
    if (error == 0) {
      tolvo_js_saved(name_.data(), static_cast<int>(name_.size()));
    }
    return error;
  }

 private:
  std::unique_ptr<OpenFile> inner_;
  std::string name_;
};

}  // namespace

// The page's waits read this same clock (page/machine.js), so a wait never ends before its
// deadline.
std::int64_t SteadyNs() {
  return Clocks().steady.Reading(PerformanceNowNs());
}

std::int64_t RealNs() {
  return Clocks().real.Reading(ShiftedWallNs());
}

void SetPageAway(bool away) {
  PageClocks& clocks = Clocks();
  if (away) {
    clocks.steady.Stop(PerformanceNowNs());
    clocks.real.Stop(ShiftedWallNs());
  } else {
    clocks.steady.Go(PerformanceNowNs());
    clocks.real.Go(ShiftedWallNs());
  }
}

// The page's text pane.
class Machine::TextPart : public TextScreen {
 public:
  void WriteLine(std::string_view line) override {
    tolvo_js_line(line.data(), static_cast<int>(line.size()), 0);
  }
  void WriteErrorLine(std::string_view line) override {
    tolvo_js_line(line.data(), static_cast<int>(line.size()), 1);
  }
};

class Machine::FilesPart : public FileService {
 public:
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>& file) override {
    // A file of records (the hiscore file, an editor's document) is read as the tab that saved
    // it last left it: a hiscore save reads the file again to keep the other tab's entries.
    if (mode == OpenMode::kReadWrite) {
      tolvo_js_fetch(name.data(), static_cast<int>(name.size()));
    }
    const int error = disk_.Open(name, mode, file);
    if (error == 0 && mode == OpenMode::kReplace) {
      file = std::make_unique<SavedFile>(std::move(file), name);
    }
    return error;
  }

 private:
  DiskFileService disk_;
};

Machine::Machine()
    : paced_(*this),
      sound_(paced_.time(), kQueueCapacity, kRestAudioAfterNs),
      parts_(*this),
      text_(std::make_unique<TextPart>()),
      files_(std::make_unique<FilesPart>()) {
  lastTurnNs_ = SteadyNs();
}

Machine::~Machine() = default;

Backend Machine::GetBackend() {
  return parts_.MakeBackend(*files_, *text_);
}

int Machine::Arrive(KeyBuffer& typed) {
  int n = 0;
  for (; !typed.Empty(); ++n) {
    arrived_.Key(typed.Pop());
  }
  return n;
}

DomKeyAnswer Machine::KeyDown(const DomKeyEvent& event) {
  KeyBuffer typed;
  const DomKeyAnswer answer = translator_.KeyDown(event, typed);
  Arrive(typed);
  return answer;
}

int Machine::PadButton(int pad, int button, bool down) {
  const std::optional<int> ours = StandardPadButton(button);
  if (!ours) {
    return 0;
  }
  KeyBuffer typed;
  pads_[pad].Button(*ours, down, SteadyNs(), typed);
  return Arrive(typed);
}

int Machine::PadAxis(int pad, int axis, double position) {
  const std::optional<int> ours = StandardPadAxis(axis);
  if (!ours) {
    return 0;
  }
  KeyBuffer typed;
  pads_[pad].Axis(*ours, StandardAxisValue(position), SteadyNs(), typed);
  return Arrive(typed);
}

int Machine::TouchButton(std::string_view name, bool down) {
  KeyBuffer typed;
  touch_.Button(name, down, SteadyNs(), typed);
  return Arrive(typed);
}

void Machine::TextWanted(bool wanted) {
  tolvo_js_text_wanted(wanted ? 1 : 0);
}

void Machine::Deliver(KeyBuffer& buffer) {
  const bool touchHeld = touch_.NextRepeatNs().has_value();
  if (!pads_.Empty() || touchHeld) {
    KeyBuffer typed;
    const std::int64_t now = SteadyNs();
    pads_.Repeat(now, typed);
    touch_.Repeat(now, typed);
    Arrive(typed);
  }
  arrived_.Deliver(buffer, pointer_, true);
}

void Machine::Pointer(PointerEvent::Kind kind, int x, int y) {
  // A press counts on the screen only; a drag goes on beyond it.
  if (pointer_ == nullptr || (kind == PointerEvent::Kind::kPress && !Framebuffer::Inside(x, y))) {
    return;
  }
  arrived_.Pointer({kind, x, y});
}

const std::uint8_t* Machine::TakeFrame() {
  if (frame_ == nullptr || (!repaint_ && frame_->version == shownVersion_)) {
    return nullptr;
  }
  // A new start of graphics: every pixel afresh.
  picture_.Update(*frame_, repaint_);
  repaint_ = false;
  shownVersion_ = frame_->version;
  return picture_.Bytes();
}

void Machine::StartAudio() {
  if (sound_.Renderer() != nullptr || audioResting_) {
    return;
  }
  sound_.StartStream();
}

void Machine::SetTitle(std::string_view title) {
  tolvo_js_title(title.data(), static_cast<int>(title.size()));
}

machine::SpeakerOutput::Call Machine::SpeakerCall(bool tone) {
  paced_.pacer().NoteProgramAct();
  if (tone) {
    WakeAudio();
  }
  return machine::SpeakerOutput::Call(sound_);
}

void Machine::RestQuietAudio() {
  sound_.RestIfDue([this] {
    tolvo_js_audio_rest(1);
    audioResting_ = true;
  });
}

void Machine::WakeAudio() {
  if (!audioResting_) {
    return;
  }
  audioResting_ = false;
  tolvo_js_audio_rest(0);
  // A new stream from the device's next call: the timeline goes on it (Timeline()).
  StartAudio();
}

const std::int16_t* Machine::RenderAudio(int frames) {
  machine::SpeakerRenderer* renderer = sound_.Renderer();
  if (renderer == nullptr || frames <= 0) {
    return nullptr;
  }
  samples_.resize(static_cast<std::size_t>(frames));
  renderer->Render(samples_, SteadyNs());
  return samples_.data();
}

std::int64_t Machine::LateSpeakerCalls() const {
  return sound_.LateCalls();
}

std::int64_t Machine::LateSpeakerChanges() const {
  return sound_.LateChanges();
}

bool Machine::OpenScreen(Framebuffer& frame) {
  frame_ = &frame;
  repaint_ = true;
  tolvo_js_graphics(1);
  return true;
}

void Machine::CloseScreen() {
  frame_ = nullptr;
  tolvo_js_graphics(0);
}

void Machine::WaitUntil(std::int64_t deadlineNs, std::optional<std::uint64_t> untilArrivalsPast) {
  const bool untilInput = untilArrivalsPast.has_value();
  if (untilInput && (arrived_.Count() != *untilArrivalsPast || !arrived_.Empty())) {
    return;
  }
  RestQuietAudio();
  if (frame_ != nullptr && (repaint_ || frame_->version != shownVersion_)) {
    tolvo_js_frame_changed();  // drawn while the page has the thread
  }
  if (untilInput) {
    // A held direction's next repeat is input too.
    for (const std::optional<std::int64_t> repeat : {pads_.NextRepeatNs(), touch_.NextRepeatNs()}) {
      if (repeat) {
        deadlineNs = std::min(deadlineNs, *repeat);
      }
    }
  }
  tolvo_js_nap(static_cast<double>(deadlineNs), untilInput ? 1 : 0);
  lastTurnNs_ = SteadyNs();
  looksSinceTurn_ = 0;
}

void Machine::KeepAlive() {
  const std::int64_t now = SteadyNs();
  if (now - lastTurnNs_ >= kTurnEveryNs) {
    WaitUntil(now, std::nullopt);
  } else if (++looksSinceTurn_ >= kLooksPerTurn) {
    // Looks that each see something new (the program acts between them) while the clock
    // stands still, as a headless browser's virtual time does until the page lets go: a
    // millisecond's wait lets it move on.
    WaitUntil(now + kLookWaitNs, std::nullopt);
  }
}

void Machine::PollKeys(KeyBuffer& buffer) {
  Deliver(buffer);
  if (!buffer.Empty()) {
    paced_.pacer().NoteProgramAct();
    return;
  }
  KeepAlive();
}

void Machine::WaitKeys(KeyBuffer& buffer) {
  paced_.pacer().WaitForInput([&] {
    Deliver(buffer);
    return !buffer.Empty();
  });
}

void Machine::WaitInput(KeyBuffer& buffer, PointerQueue& pointer) {
  pointer_ = &pointer;
  paced_.pacer().WaitForInput([&] {
    Deliver(buffer);
    return !buffer.Empty() || !pointer.Empty();
  });
}

TimeOfDay Machine::ReadClock(const TimeOfDay* last, std::uint32_t hundredths) {
  KeepAlive();
  return paced_.Read(last, hundredths);
}

}  // namespace platform::web
