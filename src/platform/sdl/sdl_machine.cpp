#include "platform/sdl/sdl_machine.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/machine/clocks.h"
#include "platform/machine/paced_parts.h"
#include "platform/machine/parts.h"
#include "platform/program_end.h"
#include "platform/replay/replay_backends.h"
#include "platform/sdl/pad_device.h"
#include "platform/sdl/window_events.h"

namespace platform::sdl {

namespace {

// The controllers' translator numbers buttons and axes as SDL does.
constexpr bool Same(int sdl, int ours) {
  return sdl == ours;
}
static_assert(Same(SDL_CONTROLLER_BUTTON_A, machine::kPadA) &&
              Same(SDL_CONTROLLER_BUTTON_B, machine::kPadB) &&
              Same(SDL_CONTROLLER_BUTTON_X, machine::kPadX) &&
              Same(SDL_CONTROLLER_BUTTON_Y, machine::kPadY) &&
              Same(SDL_CONTROLLER_BUTTON_BACK, machine::kPadBack) &&
              Same(SDL_CONTROLLER_BUTTON_GUIDE, machine::kPadGuide) &&
              Same(SDL_CONTROLLER_BUTTON_START, machine::kPadStart) &&
              Same(SDL_CONTROLLER_BUTTON_LEFTSTICK, machine::kPadLeftStick) &&
              Same(SDL_CONTROLLER_BUTTON_RIGHTSTICK, machine::kPadRightStick) &&
              Same(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, machine::kPadLeftShoulder) &&
              Same(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, machine::kPadRightShoulder) &&
              Same(SDL_CONTROLLER_BUTTON_DPAD_UP, machine::kPadDpadUp) &&
              Same(SDL_CONTROLLER_BUTTON_DPAD_DOWN, machine::kPadDpadDown) &&
              Same(SDL_CONTROLLER_BUTTON_DPAD_LEFT, machine::kPadDpadLeft) &&
              Same(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, machine::kPadDpadRight) &&
              Same(SDL_CONTROLLER_AXIS_LEFTX, machine::kPadLeftX) &&
              Same(SDL_CONTROLLER_AXIS_LEFTY, machine::kPadLeftY));

constexpr std::size_t kQueueCapacity = 4096;
constexpr int kDeviceFrames = 512;
// A blocked program changes nothing, so a wait only wakes for events, a due frame and, this
// often, to let a quiet sound device go.
constexpr std::int64_t kQuietAudioLookNs = 500'000'000;
// Now and then the window's events are handled even when none seem to have come: SDL also
// keeps the screen saver off and an input method's text flowing then.
constexpr std::int64_t kPumpAnywayNs = 100'000'000;
// A controller without a descriptor to watch is looked at this often, and after input on a
// controller's descriptor the descriptors rest this long: a controller that reports all the
// time (some send their motion sensors' readings hundreds of times a second) wakes the machine
// no more often than that.
constexpr std::int64_t kPadLookNs = 8'000'000;
using machine::kNsPerHundredth;
using machine::SteadyClockNs;
using machine::WallClockNs;

void SleepNs(std::int64_t ns) {
  if (ns > 0) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  }
}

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

// The cheapest way to show the frame that looks the same: a GPU's renderer when there is one,
// else the window's own surface (an OpenGL renderer on a software rasteriser costs far more
// for every frame, and a tenth of a second to start). A renderer the player asks for through
// SDL_RENDER_DRIVER is used as asked.
std::unique_ptr<FramePresenter> ChoosePresenter(SDL_Window* window) {
  const char* asked = std::getenv("SDL_RENDER_DRIVER");
  if (asked == nullptr || *asked == '\0') {
    if (!OnlySoftwareGl()) {
      auto gpu = MakeRendererPresenter(window, SDL_RENDERER_ACCELERATED);
      if (gpu != nullptr && !CurrentGlIsSoftware()) {
        return gpu;
      }
    }
    if (auto surface = MakeSurfacePresenter(window)) {
      return surface;
    }
  }
  if (auto any = MakeRendererPresenter(window, 0)) {
    return any;
  }
  if (auto software = MakeRendererPresenter(window, SDL_RENDERER_SOFTWARE)) {
    return software;
  }
  // The renderer asked for could not be had: the window's own surface still shows the frame.
  return MakeSurfacePresenter(window);
}

// ALSA's library reports on standard error every step of looking for a card that is not there;
// without a card the programs are silent, and say nothing of it. The handler is set in the
// library itself, so it is loaded here (and kept: SDL loads the same one).
void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*fmt*/, ...) {}

void QuietSoundLibraries() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static const bool done = [] {
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
      if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(IgnoreAlsaError);
      }
    }
    // Nor does SDL log about the sound devices it tried.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    return true;
  }();
  (void)done;
}

// The time of the call tells the speaker's timeline how far the device has got.
void AudioCallback(void* userdata, Uint8* stream, int length) {
  auto* renderer = static_cast<machine::SpeakerRenderer*>(userdata);
  renderer->Render(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream),
                                           static_cast<std::size_t>(length) / 2),
                   SteadyClockNs());
}

}  // namespace

// A player who started the program from the desktop has no terminal to read its lines on.
class Machine::BoxesPart : public MessageBoxes {
 public:
  explicit BoxesPart(Machine& m) : m_(m) {}

  bool Show(Kind kind, const std::string& text) override {
    m_.PresentNow();
    const Uint32 flags = kind == Kind::kError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    const bool shown =
        SDL_ShowSimpleMessageBox(flags, m_.options_.title.c_str(), text.c_str(), m_.window_) == 0;
    m_.pumpDue_ = true;
    return shown;
  }

  std::optional<int> Ask(const std::string& text,
                         std::span<const std::string_view> labels) override {
    std::vector<std::string> names(labels.begin(), labels.end());
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < names.size(); ++i) {
      Uint32 flags = 0;
      if (i == 0) {
        flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      }
      if (i + 1 == names.size()) {
        flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      }
      buttons.push_back({flags, static_cast<int>(i), names[i].c_str()});
    }
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 m_.window_,
                                 m_.options_.title.c_str(),
                                 text.c_str(),
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    m_.PresentNow();
    int chosen = -1;
    const bool shown = SDL_ShowMessageBox(&box, &chosen) == 0;
    m_.pumpDue_ = true;
    if (!shown) {
      return std::nullopt;
    }
    return chosen;
  }

 private:
  Machine& m_;
};

Machine::Machine(MachineOptions options)
    : options_(std::move(options)),
      terminal_(STDIN_FILENO),
      parts_(std::make_unique<machine::PartsOf<Machine>>(*this)),
      boxes_(std::make_unique<BoxesPart>(*this)),
      text_(std::make_unique<BoxedText>(
          std::cout, std::cerr, *boxes_,
          options_.boxesWithoutTerminal && StartedWithoutTerminal(STDIN_FILENO, STDERR_FILENO),
          isatty(STDERR_FILENO) == 0)) {
  title_ = options_.title;
  paced_ = std::make_unique<Paced>(*this);
  sound_ = std::make_unique<machine::SpeakerOutput>(
      paced_->time(), kQueueCapacity, std::int64_t{options_.releaseAudioAfterMs} * 1'000'000);
  if (options_.dataPlaces) {
    placed_ = std::make_unique<PlacedFileService>(disk_, FindDataPlaces(PlaceSources::OfProcess()));
  }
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
  CloseScreen();
  SDL_Quit();
}

Backend Machine::GetBackend() {
  FileService& files = placed_ ? static_cast<FileService&>(*placed_) : disk_;
  return parts_->MakeBackend(files, *text_);
}

std::string Machine::PresenterName() const {
  return presenter_ != nullptr ? presenter_->Name() : "";
}

bool Machine::OpenScreen(Framebuffer& frame) {
  text_->Flush();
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
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  presenter_ = ChoosePresenter(window_);
  if (presenter_ == nullptr) {
    CloseScreen();
    return false;
  }
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    refreshNs_ = 1'000'000'000 / mode.refresh_rate;
  }
  SDL_StartTextInput();
  SDL_RaiseWindow(window_);
  eventsFd_ = WindowEventsFd(window_);
  // The first picture then sends only what is not black: less to send before the title shows.
  firstOnBlack_ = PaintBlackBehind(window_);
  if (firstOnBlack_) {
    presenter_->WindowIsBlack();
  }
  pumpDue_ = true;
  minimised_ = false;
  // Nothing is shown yet: the first frame shown is the program's first picture, as soon as
  // it looks at the keys or the clock.
  lastPresentNs_ = 0;
  presentBeforeNs_ = 0;
  return true;
}

void Machine::CloseScreen() {
  if (window_ == nullptr) {
    return;
  }
  SDL_StopTextInput();
  ClosePads();
  presenter_.reset();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  eventsFd_ = -1;
  frame_ = nullptr;
  minimised_ = false;
}

void Machine::Present() {
  if (options_.probe != nullptr) {
    options_.probe->PresentStart(SteadyClockNs());
  }
  const bool all = mustPresent_ && !firstOnBlack_;
  firstOnBlack_ = false;
  if (!presenter_->Show(*frame_, all)) {
    // The window's surface can be lost (a resize the driver could not follow): draw through
    // a renderer from then on.
    presenter_.reset();
    presenter_ = MakeRendererPresenter(window_, 0);
    if (presenter_ == nullptr) {
      presenter_ = MakeRendererPresenter(window_, SDL_RENDERER_SOFTWARE);
    }
    if (presenter_ == nullptr) {
      std::cerr << "The window can no longer be drawn: " << SDL_GetError() << '\n';
      Halt(1);
    }
    presenter_->Show(*frame_, true);
  }
  shownVersion_ = frame_->version;
  mustPresent_ = false;
  pumpDue_ = pumpDue_ || EventsAlreadyRead(window_);
  staleSinceNs_ = 0;
  presentBeforeNs_ = lastPresentNs_;
  lastPresentNs_ = SteadyClockNs();
  arrivalsShown_ = arrivals_;
  if (options_.probe != nullptr) {
    options_.probe->PresentEnd(lastPresentNs_);
  }
}

bool Machine::FrameStale() const {
  return window_ != nullptr && !minimised_ && frame_ != nullptr &&
         (mustPresent_ || frame_->version != shownVersion_);
}

void Machine::PresentIfDue() {
  if (FrameStale() && SteadyClockNs() >= PresentDueNs()) {
    Present();
  }
}

std::int64_t Machine::PresentDueNs() const {
  // A little early counts as a refresh: a program drawing at the display's pace is not put
  // off a whole frame by a late wake.
  const std::int64_t paced = lastPresentNs_ + refreshNs_ - refreshNs_ / 8;
  // The answer to a key is not held back by a present just before it; two presents still take
  // at least two refreshes.
  if (arrivals_ != arrivalsShown_) {
    return std::min(paced, presentBeforeNs_ + 2 * refreshNs_);
  }
  return paced;
}

void Machine::PresentIfLong() {
  if (!FrameStale()) {
    return;
  }
  const std::int64_t now = SteadyClockNs();
  if (staleSinceNs_ == 0) {
    staleSinceNs_ = now;
  } else if (now - staleSinceNs_ >= refreshNs_ && now - lastPresentNs_ >= refreshNs_) {
    Present();
  }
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
    case SDL_KEYDOWN: {
      if (options_.probe != nullptr) {
        options_.probe->KeyEvent(SteadyClockNs());
      }
      ++arrivals_;
      KeyBuffer typed;
      const bool toggle = translator_.KeyDown(event.key.keysym, typed);
      KeysArrived(typed);
      // Holding Alt+Enter switches once.
      if (toggle && window_ != nullptr && event.key.repeat == 0) {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Full screen hides the pointer, unless the program takes the mouse (the editors).
        SDL_ShowCursor(full || pointer_ != nullptr ? SDL_ENABLE : SDL_DISABLE);
        mustPresent_ = true;
        pumpDue_ = true;
      }
      break;
    }
    case SDL_TEXTINPUT: {
      ++arrivals_;
      KeyBuffer typed;
      translator_.TextInput(event.text.text, typed);
      KeysArrived(typed);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        PointerAt(PointerEvent::Kind::kPress, event.button.x, event.button.y);
      }
      break;
    case SDL_MOUSEMOTION:
      if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
        PointerAt(PointerEvent::Kind::kDrag, event.motion.x, event.motion.y);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenPad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      ClosePad(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (machine::GamepadTranslator* pad = padKeys_.Find(event.cbutton.which)) {
        PadKeysArrived(pad->Button(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN,
                                   SteadyClockNs(), BufferForNewKeys()));
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (machine::GamepadTranslator* pad = padKeys_.Find(event.caxis.which)) {
        PadKeysArrived(
            pad->Axis(event.caxis.axis, event.caxis.value, SteadyClockNs(), BufferForNewKeys()));
      }
      break;
    default:
      break;
  }
}

void Machine::PointerAt(PointerEvent::Kind kind, int x, int y) {
  if (pointer_ == nullptr || window_ == nullptr || presenter_ == nullptr) {
    return;
  }
  const SDL_Point at = presenter_->ScreenPoint(window_, x, y);
  if (at.x < 0 || at.y < 0 || at.x >= kScreenWidth || at.y >= kScreenHeight) {
    return;  // on the black around the screen
  }
  // An arrival like a key's: it ends the wait it comes in.
  ++arrivals_;
  held_.Pointer({kind, at.x, at.y});
  ReleaseHeld();
}

void Machine::KeysArrived(KeyBuffer& typed) {
  while (!typed.Empty()) {
    const KeyStroke key = typed.Pop();
    if (held_.Empty()) {
      BufferForNewKeys().Push(key);
    } else {
      held_.Key(key);
    }
  }
}

void Machine::ReleaseHeld() {
  // The program takes its pointer events before its keys.
  held_.Deliver(BufferForNewKeys(), pointer_, false);
}

void Machine::SetTitle(std::string_view title) {
  title_ = title;
  if (window_ != nullptr) {
    SDL_SetWindowTitle(window_, title_.c_str());
    pumpDue_ = true;
  }
}

void Machine::StartPads() {
  padsStarted_ = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    pumpDue_ = true;
  }
}

void Machine::OpenPad(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) {
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (FindPad(id) != nullptr) {
    SDL_GameControllerClose(controller);
    return;
  }
  Pad pad;
  pad.controller = controller;
  pad.id = id;
  const char* path = SDL_GameControllerPath(controller);
  if (path != nullptr && *path != '\0') {
    pad.fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  pads_.push_back(pad);
  padKeys_[id];
}

void Machine::ClosePad(SDL_JoystickID id) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it) {
    if (it->id == id) {
      if (it->fd >= 0) {
        close(it->fd);
      }
      SDL_GameControllerClose(it->controller);
      pads_.erase(it);
      padKeys_.Remove(id);
      return;
    }
  }
}

void Machine::ClosePads() {
  while (!pads_.empty()) {
    ClosePad(pads_.back().id);
  }
  if (padsStarted_) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsStarted_ = false;
  }
}

Machine::Pad* Machine::FindPad(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    if (pad.id == id) {
      return &pad;
    }
  }
  return nullptr;
}

std::int64_t Machine::PadDueNs(std::int64_t nowNs) const {
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
  bool fds = false;
  if (const std::optional<std::int64_t> repeat = padKeys_.NextRepeatNs()) {
    due = *repeat;
  }
  for (const Pad& pad : pads_) {
    if (pad.fd < 0) {
      due = std::min(due, lastPumpNs_ + kPadLookNs);
    }
    fds = fds || pad.fd >= 0;
  }
  if (fds && padFdsRestUntilNs_ > nowNs) {
    due = std::min(due, padFdsRestUntilNs_);
  }
  return due;
}

bool Machine::PadLookDue(std::int64_t nowNs) const {
  return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& pad) {
    return pad.fd < 0 && nowNs - lastPumpNs_ >= kPadLookNs;
  });
}

void Machine::FillPollSet(std::int64_t nowNs) {
  pollSet_.assign(1, pollfd{eventsFd_, POLLIN, 0});
  if (padFdsRestUntilNs_ > nowNs) {
    return;
  }
  for (const Pad& pad : pads_) {
    if (pad.fd >= 0) {
      pollSet_.push_back(pollfd{pad.fd, POLLIN, 0});
    }
  }
}

bool Machine::WindowReady() const {
  return pollSet_.front().revents != 0;
}

bool Machine::TakePadInput(std::int64_t nowNs) {
  const bool any = std::any_of(pollSet_.begin() + 1, pollSet_.end(),
                               [](const pollfd& fd) { return fd.revents != 0; });
  if (any) {
    DrainPadFds();
    padFdsRestUntilNs_ = nowNs + kPadLookNs;
  }
  return any;
}

void Machine::DrainPadFds() {
  for (Pad& pad : pads_) {
    if (pad.fd >= 0 && DrainDevice(pad.fd) == DeviceRead::kGone) {
      close(pad.fd);
      pad.fd = -1;
    }
  }
}

void Machine::PadKeysArrived(int count) {
  if (count == 0) {
    return;
  }
  if (options_.probe != nullptr) {
    options_.probe->KeyEvent(SteadyClockNs());
  }
  arrivals_ += static_cast<std::uint64_t>(count);
}

void Machine::RepeatPadKeys() {
  if (pads_.empty()) {
    return;
  }
  PadKeysArrived(padKeys_.Repeat(SteadyClockNs(), BufferForNewKeys()));
}

void Machine::PumpEvents() {
  ReleaseQuietAudio();
  if (!videoStarted_) {
    return;
  }
  lastPumpNs_ = SteadyClockNs();
  pumpDue_ = false;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    HandleEvent(event);
  }
  RepeatPadKeys();
  if (closeRequested_) {
    closeRequested_ = false;
    if (options_.onClose == OnClose::kEndProgram) {
      Halt(0);
    }
    ++arrivals_;
    KeyBuffer esc;
    esc.Push(KeyStroke::Char(27));
    KeysArrived(esc);
  }
  ReleaseHeld();
}

void Machine::SleepHandlingEvents(std::int64_t deadlineNs,
                                  std::optional<std::uint64_t> untilArrivalsPast) {
  while (true) {
    PresentIfDue();
    const std::int64_t now = SteadyClockNs();
    if (now >= deadlineNs || (untilArrivalsPast && arrivals_ != *untilArrivalsPast)) {
      return;
    }
    std::int64_t wake = deadlineNs;
    if (FrameStale()) {
      wake = std::min(wake, PresentDueNs());
    }
    if (!pads_.empty()) {
      wake = std::min(wake, PadDueNs(now));
    }
    // Even a long wait wakes now and then to let a quiet sound device go.
    wake = std::clamp(wake, now, now + kQuietAudioLookNs);
    if (window_ == nullptr) {
      SleepNs(wake - now);
      ReleaseQuietAudio();
      continue;
    }
    WaitForEvents(wake - now);
  }
}

void Machine::PumpEventsIfArrived() {
  const std::int64_t now = SteadyClockNs();
  if (eventsFd_ >= 0 && !pumpDue_ && now - lastPumpNs_ < kPumpAnywayNs && !PadLookDue(now)) {
    FillPollSet(now);
    const int ready = poll(pollSet_.data(), pollSet_.size(), 0);
    const bool padInput = ready > 0 && TakePadInput(now);
    if (ready == 0 || (ready > 0 && !WindowReady() && !padInput)) {
      ReleaseQuietAudio();
      RepeatPadKeys();
      return;
    }
  }
  PumpEvents();
}

void Machine::WaitForEvents(std::int64_t ns) {
  if (!padsStarted_ && options_.gamepads && lastPresentNs_ != 0) {
    StartPads();
  }
  if (pumpDue_) {
    PumpEvents();
  }
  // With a joystick there SDL's own wait would look every millisecond: the controllers'
  // descriptors and looks serve instead.
  if (eventsFd_ >= 0 || !pads_.empty() || (padsStarted_ && SDL_NumJoysticks() > 0)) {
    if (eventsFd_ < 0) {
      ns = std::min(ns, kPadLookNs);
    }
    FillPollSet(SteadyClockNs());
    const timespec timeout{static_cast<std::time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    const int ready = ppoll(pollSet_.data(), pollSet_.size(), &timeout, nullptr);
    const std::int64_t now = SteadyClockNs();
    if (options_.probe != nullptr) {
      options_.probe->Woke(now);
    }
    const bool padInput = ready > 0 && TakePadInput(now);
    if (ready < 0 || (ready > 0 && WindowReady()) || padInput || eventsFd_ < 0 ||
        now - lastPumpNs_ >= kPumpAnywayNs || PadLookDue(now)) {
      PumpEvents();
    } else {
      ReleaseQuietAudio();
      RepeatPadKeys();
    }
    return;
  }
  // Whole milliseconds, rounded up: one wake, a little late rather than early.
  const auto ms = static_cast<int>(std::max<std::int64_t>((ns + 999'999) / 1'000'000, 1));
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, ms) != 0) {
    HandleEvent(event);
  }
  if (options_.probe != nullptr) {
    options_.probe->Woke(SteadyClockNs());
  }
  PumpEvents();
}

TimeOfDay Machine::ReadClock(const TimeOfDay* last, std::uint32_t hundredths) {
  // Events only matter to the reading when it waits, and the wait sees them come.
  if (SteadyClockNs() - lastPumpNs_ >= kPumpAnywayNs) {
    PumpEventsIfArrived();
  }
  PresentIfLong();
  return paced_->Read(last, hundredths);
}

void Machine::UsePortBuffer(KeyBuffer& buffer) {
  portBuffer_ = &buffer;
  while (!staging_.Empty()) {
    buffer.Push(staging_.Pop());
  }
}

void Machine::PollKeys(KeyBuffer& buffer) {
  const KeyCall call(*this);
  text_->Flush();
  UsePortBuffer(buffer);
  PumpEventsIfArrived();
  if (window_ == nullptr) {
    terminal_.Poll(buffer);
  }
  if (!buffer.Empty()) {
    paced_->pacer().NoteProgramAct();
    return;
  }
  PresentIfLong();
}

void Machine::WaitKeys(KeyBuffer& buffer) {
  const KeyCall call(*this);
  text_->Flush();
  UsePortBuffer(buffer);
  if (window_ == nullptr) {
    paced_->pacer().NoteProgramAct();
    PumpEvents();
    // End of input answers nothing more; the only question asked in text mode, the editors'
    // offer to make a missing file, counts as declined.
    if (buffer.Empty() && !terminal_.Wait(buffer)) {
      Halt(2);
    }
    return;
  }
  paced_->pacer().WaitForInput([&] {
    PumpEvents();
    return !buffer.Empty();
  });
}

void Machine::WaitInput(KeyBuffer& buffer, PointerQueue& pointer) {
  pointer_ = &pointer;
  if (window_ == nullptr) {
    WaitKeys(buffer);  // no mouse in text mode
    return;
  }
  const KeyCall call(*this);
  UsePortBuffer(buffer);
  paced_->pacer().WaitForInput([&] {
    PumpEvents();
    return !buffer.Empty() || !pointer.Empty();
  });
}

void Machine::SpeakerOff() {
  const machine::SpeakerOutput::Call call = SpeakerCall(false);
  sound_->Timeline().NoSound();
}

void Machine::SpeakerDelay(std::uint16_t ms) {
  const machine::SpeakerOutput::Call call = SpeakerCall(false);
  sound_->Timeline().Delay(ms);
}

void Machine::SpeakerTone(std::uint16_t hz) {
  const machine::SpeakerOutput::Call call = SpeakerCall(true);
  sound_->Timeline().Sound(hz);
}

machine::SpeakerOutput::Call Machine::SpeakerCall(bool tone) {
  paced_->pacer().NoteProgramAct();
  EnsureAudio(tone);
  return machine::SpeakerOutput::Call(*sound_);
}

void Machine::EnsureAudio(bool tone) {
  // Delays and silence need only the timeline; the device opens for the first tone.
  if (sound_->HasTimeline() && (!tone || audioTried_)) {
    return;
  }
  if (tone) {
    audioTried_ = true;
    OpenAudio();
  }
  sound_->NewTimeline();
}

void Machine::OpenAudio() {
  QuietSoundLibraries();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return;
  }
  SDL_AudioSpec want{};
  want.freq = machine::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceFrames;
  want.callback = AudioCallback;
  want.userdata = &sound_->StartStream();
  SDL_AudioSpec have{};
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audioDevice_ != 0) {
    SDL_PauseAudioDevice(audioDevice_, 0);
  } else {
    sound_->DropStream();
  }
}

void Machine::ReleaseQuietAudio() {
  if (audioDevice_ == 0 || !sound_->RestDue()) {
    return;
  }
  SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
  sound_->Rested();
  audioTried_ = false;
}

std::int64_t Machine::AudioFrames() const {
  return sound_->Renderer() != nullptr ? sound_->Renderer()->Position() : 0;
}

std::int64_t Machine::LateSpeakerCalls() const {
  return sound_->LateCalls();
}

std::int64_t Machine::LateSpeakerChanges() const {
  return sound_->LateChanges();
}

void Machine::WaitUntil(std::int64_t whenNs, std::optional<std::uint64_t> untilArrivalsPast) {
  PumpEventsIfArrived();
  SleepHandlingEvents(whenNs, untilArrivalsPast);
}

bool Machine::ReplayIdle(std::int64_t deadlineNs) {
  PumpEventsIfArrived();
  while (true) {
    bool esc = false;
    while (!staging_.Empty()) {
      esc = esc || staging_.Pop().character == 27;
    }
    if (esc) {
      return true;
    }
    if (SteadyClockNs() >= deadlineNs) {
      PresentIfLong();
      return false;
    }
    SleepHandlingEvents(deadlineNs, arrivals_);
  }
}

namespace {

// A replay in the window keeps the recorded pace: each new reading of the clock comes when as
// much time has passed since the first as had passed in the recorded run, and a wait for a key
// takes as long as it took. Meanwhile the window shows the frame and takes its events; an Esc
// typed ends the replay.
class WindowPace : public ReplayPace {
 public:
  explicit WindowPace(Machine& machine) : machine_(machine) {}
  bool EndedByEsc() const { return esc_; }

  void Reading(const TimeOfDay& t) override {
    if (!anchored_) {
      anchored_ = true;
      dueNs_ = SteadyClockNs();
    } else {
      const std::int64_t moved = HundredthsFrom(lastReading_, t);
      // A reading earlier than the last (the computer's clock set back) takes no time.
      if (moved < kHundredthsPerDay / 2) {
        dueNs_ += moved * kNsPerHundredth;
      }
    }
    lastReading_ = t;
    Idle(dueNs_);
  }
  void Polled(bool bufferEmpty) override {
    static_cast<void>(bufferEmpty);
    Idle(0);
  }
  void Waited(std::uint64_t ms) override {
    Idle(SteadyClockNs() + static_cast<std::int64_t>(ms) * 1'000'000);
  }

 private:
  void Idle(std::int64_t deadlineNs) {
    if (machine_.ReplayIdle(deadlineNs)) {
      esc_ = true;
      Halt(0);
    }
  }

  Machine& machine_;
  bool anchored_ = false;
  TimeOfDay lastReading_;
  std::int64_t dueNs_ = 0;  // when the last reading is due, on the steady clock
  bool esc_ = false;
};

}  // namespace

int ReplayOnMachine(const char* recordPath, const char* name, MachineOptions options,
                    int (*program)(Platform&)) {
  Record record;
  if (std::string why = LoadRecord(recordPath, name, record); !why.empty()) {
    std::cerr << name << ": " << why << "\n";
    return 64;
  }
  // A close of the window comes as Esc, which ends the replay rather than the program.
  options.onClose = OnClose::kEscape;
  Machine machine(options);
  WindowPace pace(machine);
  ReplayBackend replay(machine.GetBackend(), record, pace, std::cerr,
                       std::string(name) + ": " + recordPath + ": ", name);
  Platform platform(replay.backend(), record.argument);
  const int status = RunProgram(platform, [&] { return program(platform); });
  machine.FlushText();
  if (pace.EndedByEsc()) {
    return 0;
  }
  if (replay.Stopped() || !replay.Finish(status)) {
    return kReplayMismatch;
  }
  return status;
}

int RecordOnMachine(const char* recordPath, const char* name, const MachineOptions& options,
                    int (*program)(Platform&)) {
  // Only a regular file (or a new one): a FIFO's open would wait for a reader.
  struct stat there {};
  if (stat(recordPath, &there) == 0 && !S_ISREG(there.st_mode)) {
    std::cerr << name << ": cannot write the record " << recordPath << ": not a regular file\n";
    return 64;
  }
  std::ofstream file(recordPath, std::ios::binary | std::ios::trunc);
  if (!file) {
    std::cerr << name << ": cannot write the record " << recordPath << "\n";
    return 64;
  }
  Machine machine(options);
  RecordWriter writer(file, name, "");
  RecordEntry realClock;
  realClock.kind = RecordEntry::Kind::kRealClock;
  writer.Add(realClock);
  const std::int64_t start = SteadyClockNs();
  RecordingBackend recording(machine.GetBackend(), writer, [start] {
    return static_cast<std::uint64_t>((SteadyClockNs() - start) / 1'000'000);
  });
  Platform platform(recording.backend(), "");
  const int status = RunProgram(platform, [&] { return program(platform); });
  RecordEntry end;
  end.kind = RecordEntry::Kind::kEnd;
  end.status = status;
  writer.Add(end);
  writer.Finish();
  machine.FlushText();
  file.close();
  if (!file) {
    std::cerr << name << ": cannot write the record " << recordPath << "\n";
  }
  return status;
}

int RunOnMachine(int argc, char** argv, const MachineOptions& options, int (*program)(Platform&)) {
  Machine machine(options);
  Platform platform(machine.GetBackend(), argc > 1 ? argv[1] : "");
  const int status = RunProgram(platform, [&] { return program(platform); });
  // The last lines are read before the program is gone.
  machine.FlushText();
  return status;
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
