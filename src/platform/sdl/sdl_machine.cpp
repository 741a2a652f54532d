#include "platform/sdl/sdl_machine.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "platform/framebuffer.h"
#include "platform/program_end.h"

namespace platform::sdl {

namespace {

constexpr std::size_t kQueueCapacity = 4096;
constexpr int kDeviceFrames = 512;
constexpr std::int64_t kIdleSleepNs = 1'000'000;
constexpr std::int64_t kHundredthNs = 10'000'000;
constexpr std::int64_t kPastTheTickNs = 50'000;
// A program reading the clock in a loop keeps the window alive, with fewer looks at it.
constexpr std::int64_t kClockPumpNs = 4'000'000;
// A program polling for keys looks at the window's events this often: a key waits at most this
// long, well under a frame, and the empty polls between cost only their sleep.
constexpr std::int64_t kKeyPumpNs = 3'000'000;
// A blocked program changes nothing, so a wait only wakes for events or a due frame.
constexpr int kLongWaitMs = 500;
// The longest the machine sleeps in a delay before it looks at the window again.
constexpr std::int64_t kDelaySliceNs = 4'000'000;
// Animations run at 60 frames a second whatever the display's refresh.
constexpr std::int64_t kAnimationFrameNs = 16'666'667;

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepNs(std::int64_t ns) {
  if (ns > 0) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  }
}

// Frame pixels as the texture wants them.
constexpr std::array<std::uint32_t, 16> MakeArgbPalette() {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) {
    argb[i] = 0xFF000000u | std::uint32_t{kPalette[i].r} << 16 | std::uint32_t{kPalette[i].g} << 8 |
              kPalette[i].b;
  }
  return argb;
}
constexpr std::array<std::uint32_t, 16> kArgb = MakeArgbPalette();

// The largest whole multiple of the screen that fits the desktop with room for the window's
// frame and the desktop's panels.
int ComfortableScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    return 1;
  }
  int byWidth = (usable.w - 32) / kScreenWidth;
  int byHeight = (usable.h - 64) / kScreenHeight;
  return std::max(1, std::min(byWidth, byHeight));
}

// Video drivers that show nothing anywhere. SDL falls back on them when it finds no display,
// which would leave a program waiting for keys from a window that no one can see.
bool Screenless(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(driver, name) == 0) {
      return true;
    }
  }
  return false;
}

// Whether the Wayland library has a server to try: without one it says so on the terminal.
bool WaylandReachable() {
  const char* socket = std::getenv("WAYLAND_SOCKET");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return (socket != nullptr && *socket != '\0') || (display != nullptr && *display == '/') ||
         (runtime != nullptr && *runtime == '/');
}

// Starts SDL's video on the driver SDL_VIDEODRIVER names, whatever it is, or else on the
// first in SDL's order that shows a picture.
bool StartVideo() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (driver == nullptr || Screenless(driver) ||
        (SDL_strcasecmp(driver, "wayland") == 0 && !WaylandReachable())) {
      continue;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      return true;
    }
  }
  return false;
}

// The time of the call tells the speaker's timeline how far the device has got.
void AudioCallback(void* userdata, Uint8* stream, int length) {
  auto* renderer = static_cast<SpeakerRenderer*>(userdata);
  renderer->Render(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream),
                                           static_cast<std::size_t>(length) / 2),
                   SteadyNs());
}

}  // namespace

class Machine::ScreenPart : public Display {
 public:
  explicit ScreenPart(Machine& m) : m_(m) {}
  bool Open(const Framebuffer& frame) override { return m_.OpenWindow(frame); }
  void Close() override { m_.CloseWindow(); }
  void PaceFrame() override { m_.PaceFrame(); }

 private:
  Machine& m_;
};

class Machine::KeysPart : public KeySource {
 public:
  explicit KeysPart(Machine& m) : m_(m) {}
  void Poll(KeyBuffer& buffer) override { m_.PollKeys(buffer); }
  void Wait(KeyBuffer& buffer) override { m_.WaitKeys(buffer); }

 private:
  Machine& m_;
};

class Machine::SpeakerPart : public Speaker {
 public:
  explicit SpeakerPart(Machine& m) : m_(m) {}
  void NoSound() override {
    Inside inside(m_, false);
    m_.timeline_->NoSound();
  }
  void Delay(std::uint16_t ms) override {
    Inside inside(m_, false);
    m_.timeline_->Delay(ms);
  }

 protected:
  void StartTone(std::uint16_t hz) override {
    Inside inside(m_, true);
    m_.timeline_->Sound(hz);
  }

 private:
  // The timeline (and for a tone the device) is there for the call, and stays while the call
  // runs: a delay services the window, which may let a quiet device go.
  struct Inside {
    Inside(Machine& m, bool tone) : m_(m) {
      m_.EnsureAudio(tone);
      m_.inSpeaker_ = true;
    }
    ~Inside() { m_.inSpeaker_ = false; }
    Machine& m_;
  };

  Machine& m_;
};

class Machine::ClockPart : public Clock {
 public:
  explicit ClockPart(Machine& m) : m_(m) {}
  // A program that waits by reading the clock in a loop sleeps, rather than spins, when the
  // reading has not moved on: until the next hundredth, when it will have. A loop that also
  // polls the keyboard already sleeps there.
  TimeOfDay GetTime() override {
    m_.Service(kClockPumpNs);
    TimeOfDay now = m_.systemClock_.GetTime();
    if (now == m_.lastReading_ && SteadyNs() - m_.lastPollSleepNs_ > 2 * kIdleSleepNs) {
      timespec real{};
      clock_gettime(CLOCK_REALTIME, &real);
      SleepNs(kHundredthNs - real.tv_nsec % kHundredthNs + kPastTheTickNs);
      now = m_.systemClock_.GetTime();
    }
    m_.lastReading_ = now;
    return now;
  }

 private:
  Machine& m_;
};

class Machine::TextPart : public TextScreen {
 public:
  explicit TextPart(Machine& m) : m_(m) {}
  void WriteLine(std::string_view line) override { std::cout << line << '\n' << std::flush; }
  // A player who started the game from the desktop has no terminal to read the report on.
  void WriteErrorLine(std::string_view line) override {
    std::cerr << line << '\n' << std::flush;
    if (isatty(STDERR_FILENO) == 0) {
      m_.PresentNow();
      std::string text(line);
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, m_.options_.title.c_str(), text.c_str(),
                               m_.window_);
    }
  }

 private:
  Machine& m_;
};

// Real time for the speaker's timeline; the window stays alive while a note plays.
class Machine::WaitingTime : public RealTime {
 public:
  explicit WaitingTime(Machine& m) : m_(m) {}
  std::int64_t NowNs() override { return SteadyNs(); }
  void WaitUntilNs(std::int64_t when) override { m_.WaitUntil(when); }

 private:
  Machine& m_;
};

Machine::Machine(MachineOptions options)
    : options_(std::move(options)),
      terminal_(STDIN_FILENO),
      screen_(std::make_unique<ScreenPart>(*this)),
      keys_(std::make_unique<KeysPart>(*this)),
      speaker_(std::make_unique<SpeakerPart>(*this)),
      clock_(std::make_unique<ClockPart>(*this)),
      text_(std::make_unique<TextPart>(*this)) {
  // Ctrl+C in the terminal ends the program as it does any other.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Init(0);
}

Machine::~Machine() {
  if (audioDevice_ != 0) {
    SDL_CloseAudioDevice(audioDevice_);
  }
  CloseWindow();
  SDL_Quit();
}

Backend Machine::GetBackend() {
  return Backend{*screen_, *keys_, *speaker_, *clock_, files_, *text_};
}

bool Machine::OpenWindow(const Framebuffer& frame) {
  frame_ = &frame;
  mustPresent_ = true;
  if (window_ != nullptr) {
    return true;
  }
  if (!videoStarted_) {
    if (!StartVideo()) {
      return false;
    }
    videoStarted_ = true;
  }
  int scale = ComfortableScale();
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    CloseWindow();
    return false;
  }
  // Whole multiples only, centred with black bars: every pixel the same size.
  SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    refreshNs_ = 1'000'000'000 / mode.refresh_rate;
  }
  SDL_StartTextInput();
  SDL_RaiseWindow(window_);
  minimised_ = false;
  lastPresentNs_ = 0;
  Present();
  return true;
}

void Machine::CloseWindow() {
  if (window_ == nullptr) {
    return;
  }
  SDL_StopTextInput();
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  frame_ = nullptr;
  minimised_ = false;
}

void Machine::Present() {
  if (options_.probe != nullptr) {
    options_.probe->PresentStart(SteadyNs());
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    const std::uint8_t* from = frame_->pixels.data();
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch);
      for (int x = 0; x < kScreenWidth; ++x) {
        row[x] = kArgb[*from++ & 15];
      }
    }
    SDL_UnlockTexture(texture_);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  shownVersion_ = frame_->version;
  mustPresent_ = false;
  lastPresentNs_ = SteadyNs();
  if (options_.probe != nullptr) {
    options_.probe->PresentEnd(lastPresentNs_);
  }
}

bool Machine::FrameStale() const {
  return window_ != nullptr && !minimised_ && frame_ != nullptr &&
         (mustPresent_ || frame_->version != shownVersion_);
}

void Machine::PresentNow() {
  if (FrameStale()) {
    Present();
  }
}

void Machine::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          minimised_ = false;
          mustPresent_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      if (options_.probe != nullptr) {
        options_.probe->KeyEvent(SteadyNs());
      }
      // Holding Alt+Enter switches once.
      if (translator_.KeyDown(event.key.keysym, KeyTarget()) && window_ != nullptr &&
          event.key.repeat == 0) {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
        mustPresent_ = true;
      }
      break;
    case SDL_TEXTINPUT:
      translator_.TextInput(event.text.text, KeyTarget());
      break;
    default:
      break;
  }
}

void Machine::Service(std::int64_t everyNs) {
  const std::int64_t now = SteadyNs();
  if (now - lastPumpNs_ < everyNs) {
    return;
  }
  lastPumpNs_ = now;
  ReleaseQuietAudio();
  if (!videoStarted_) {
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    HandleEvent(event);
  }
  if (closeRequested_) {
    closeRequested_ = false;
    if (options_.onClose == OnClose::kEndProgram) {
      Halt(0);
    }
    KeyTarget().Push(KeyStroke::Char(27));
  }
  if (FrameStale() && SteadyNs() - lastPresentNs_ >= refreshNs_) {
    Present();
  }
}

void Machine::UsePortBuffer(KeyBuffer& buffer) {
  portBuffer_ = &buffer;
  while (!staging_.Empty()) {
    buffer.Push(staging_.Pop());
  }
}

void Machine::PollKeys(KeyBuffer& buffer) {
  UsePortBuffer(buffer);
  Service(kKeyPumpNs);
  if (window_ == nullptr) {
    terminal_.Poll(buffer);
  }
  if (buffer.Empty()) {
    SleepNs(kIdleSleepNs);
    lastPollSleepNs_ = SteadyNs();
  }
}

void Machine::WaitKeys(KeyBuffer& buffer) {
  UsePortBuffer(buffer);
  if (window_ == nullptr) {
    Service();
    // End of input answers nothing more; the only question asked in text mode, the editors'
    // offer to make a missing file, counts as declined.
    if (buffer.Empty() && !terminal_.Wait(buffer)) {
      Halt(2);
    }
    return;
  }
  while (true) {
    Service();
    if (!buffer.Empty()) {
      return;
    }
    int timeout = kLongWaitMs;
    if (FrameStale()) {
      std::int64_t dueNs = lastPresentNs_ + refreshNs_ - SteadyNs();
      timeout = static_cast<int>(std::clamp<std::int64_t>(dueNs / 1'000'000 + 1, 1, kLongWaitMs));
    }
    SDL_WaitEventTimeout(nullptr, timeout);
  }
}

void Machine::EnsureAudio(bool tone) {
  // Delays and silence need only the timeline; the device opens for the first tone.
  if (timeline_ != nullptr && (!tone || audioTried_)) {
    return;
  }
  if (tone) {
    audioTried_ = true;
    OpenAudio();
  }
  if (time_ == nullptr) {
    time_ = std::make_unique<WaitingTime>(*this);
  }
  timeline_ = std::make_unique<TimelineSpeaker>(*time_, queue_.get(), renderer16_.get());
}

void Machine::OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return;
  }
  queue_ = std::make_unique<SpeakerQueue>(kQueueCapacity);
  renderer16_ = std::make_unique<SpeakerRenderer>(*queue_);
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceFrames;
  want.callback = AudioCallback;
  want.userdata = renderer16_.get();
  SDL_AudioSpec have{};
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audioDevice_ != 0) {
    SDL_PauseAudioDevice(audioDevice_, 0);
  } else {
    renderer16_.reset();
    queue_.reset();
  }
}

void Machine::ReleaseQuietAudio() {
  if (audioDevice_ == 0 || inSpeaker_ ||
      !timeline_->QuietFor(std::int64_t{options_.releaseAudioAfterMs} * 1'000'000)) {
    return;
  }
  SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
  // Silence keeps its timing on a timeline of its own; the next tone opens the device again.
  timeline_ = std::make_unique<TimelineSpeaker>(*time_, nullptr, nullptr);
  renderer16_.reset();
  queue_.reset();
  audioTried_ = false;
}

void Machine::WaitUntil(std::int64_t whenNs) {
  while (true) {
    Service();
    std::int64_t left = whenNs - SteadyNs();
    if (left <= 0) {
      return;
    }
    SleepNs(window_ != nullptr ? std::min(left, kDelaySliceNs) : left);
  }
}

void Machine::PaceFrame() {
  const std::int64_t now = SteadyNs();
  const std::int64_t due = lastPaceNs_ + kAnimationFrameNs;
  if (now - due > kAnimationFrameNs) {
    // Far behind (the first frame, or the program was busy): start afresh, no catching up.
    lastPaceNs_ = now;
    Service();
    return;
  }
  if (now < due) {
    WaitUntil(due);
  } else {
    Service();
  }
  lastPaceNs_ = due;
}

int RunOnMachine(int argc, char** argv, const MachineOptions& options, int (*program)(Platform&)) {
  Machine machine(options);
  Platform platform(machine.GetBackend(), argc > 1 ? argv[1] : "");
  return RunProgram(platform, [&] { return program(platform); });
}

}  // namespace platform::sdl

#if defined(TOLVO_SANITIZE)
// The system's window and sound libraries keep some memory until the process ends; the leak
// checker of the sanitizer builds is told so, to keep its reports about our code.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libGL\nleak:libEGL\n"
         "leak:libgallium\nleak:_dri.so\nleak:libLLVM\nleak:libfontconfig\nleak:libpulse\n"
         "leak:libasound\nleak:libXi\nleak:libXext\nleak:libXcursor\n";
}
#endif
