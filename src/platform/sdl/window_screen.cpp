#include "platform/sdl/window_screen.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "platform/machine/clocks.h"
#include "platform/program_end.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/sdl/window_events.h"

namespace platform::sdl {

using machine::SteadyClockNs;

namespace {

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
std::unique_ptr<FramePresenter> ChoosePresenter(SDL_Window* window, machine::Scaling scaling) {
  const char* asked = std::getenv("SDL_RENDER_DRIVER");
  if (asked == nullptr || *asked == '\0') {
    if (!OnlySoftwareGl()) {
      auto gpu = MakeRendererPresenter(window, SDL_RENDERER_ACCELERATED, scaling);
      if (gpu != nullptr && !CurrentGlIsSoftware()) {
        return gpu;
      }
    }
    if (auto surface = MakeSurfacePresenter(window, scaling)) {
      return surface;
    }
  }
  if (auto any = MakeRendererPresenter(window, 0, scaling)) {
    return any;
  }
  if (auto software = MakeRendererPresenter(window, SDL_RENDERER_SOFTWARE, scaling)) {
    return software;
  }
  // The renderer asked for could not be had: the window's own surface still shows the frame.
  return MakeSurfacePresenter(window, scaling);
}

}  // namespace

WindowScreen::WindowScreen(std::string title, machine::Scaling scaling, MachineProbe* probe,
                           const std::uint64_t& arrivals, bool& eventsMayWait)
    : title_(std::move(title)),
      scaling_(scaling),
      probe_(probe),
      arrivals_(arrivals),
      eventsMayWait_(eventsMayWait) {}

WindowScreen::~WindowScreen() {
  Close();
}

void WindowScreen::SetIcon(const WindowIcon& icon) {
  iconSize_ = icon.size;
  iconPixels_ = icon.rgba;
}

std::string WindowScreen::PresenterName() const {
  return presenter_ != nullptr ? presenter_->Name() : "";
}

bool WindowScreen::Open(Framebuffer& frame) {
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
  if (iconPixels_ != nullptr && iconSize_ > 0) {
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(iconPixels_), iconSize_,
                                           iconSize_, 32, 4 * iconSize_, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  presenter_ = ChoosePresenter(window_, scaling_);
  if (presenter_ == nullptr) {
    Close();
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
  eventsMayWait_ = true;
  minimised_ = false;
  // Nothing is shown yet: the first frame shown is the program's first picture, as soon as
  // it looks at the keys or the clock.
  lastPresentNs_ = 0;
  presentBeforeNs_ = 0;
  return true;
}

void WindowScreen::Close() {
  if (window_ == nullptr) {
    return;
  }
  presenter_.reset();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  eventsFd_ = -1;
  frame_ = nullptr;
  minimised_ = false;
}

void WindowScreen::Present() {
  if (probe_ != nullptr) {
    probe_->PresentStart(SteadyClockNs());
  }
  const bool all = mustPresent_ && !firstOnBlack_;
  firstOnBlack_ = false;
  if (!presenter_->Show(*frame_, all)) {
    // The window's surface can be lost (a resize the driver could not follow): draw through
    // a renderer from then on.
    presenter_.reset();
    presenter_ = MakeRendererPresenter(window_, 0, scaling_);
    if (presenter_ == nullptr) {
      presenter_ = MakeRendererPresenter(window_, SDL_RENDERER_SOFTWARE, scaling_);
    }
    if (presenter_ == nullptr) {
      std::cerr << "The window can no longer be drawn: " << SDL_GetError() << '\n';
      Halt(1);
    }
    presenter_->Show(*frame_, true);
  }
  shownVersion_ = frame_->version;
  mustPresent_ = false;
  eventsMayWait_ = eventsMayWait_ || EventsAlreadyRead(window_);
  staleSinceNs_ = 0;
  presentBeforeNs_ = lastPresentNs_;
  lastPresentNs_ = SteadyClockNs();
  arrivalsShown_ = arrivals_;
  if (probe_ != nullptr) {
    probe_->PresentEnd(lastPresentNs_);
  }
}

bool WindowScreen::FrameStale() const {
  return window_ != nullptr && !minimised_ && frame_ != nullptr &&
         (mustPresent_ || frame_->version != shownVersion_);
}

void WindowScreen::PresentIfDue() {
  if (FrameStale() && SteadyClockNs() >= PresentDueNs()) {
    Present();
  }
}

std::int64_t WindowScreen::PresentDueNs() const {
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

void WindowScreen::PresentIfLong() {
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

void WindowScreen::PresentNow() {
  if (FrameStale()) {
    Present();
  }
}

void WindowScreen::WindowEvent(std::uint8_t event) {
  if (presenter_ != nullptr) {
    presenter_->SizeMayHaveChanged();
  }
  switch (event) {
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
}

void WindowScreen::ToggleFullScreen(bool programTakesMouse) {
  if (window_ == nullptr) {
    return;
  }
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (presenter_ != nullptr) {
    presenter_->SizeMayHaveChanged();
  }
  // Full screen hides the pointer, unless the program takes the mouse (the editors).
  SDL_ShowCursor(full || programTakesMouse ? SDL_ENABLE : SDL_DISABLE);
  mustPresent_ = true;
  eventsMayWait_ = true;
}

std::optional<SDL_Point> WindowScreen::ScreenPoint(int x, int y) const {
  const std::optional<SDL_Point> at = DragPoint(x, y);
  if (at && (at->x < 0 || at->y < 0 || at->x >= kScreenWidth || at->y >= kScreenHeight)) {
    return std::nullopt;  // on the black around the screen
  }
  return at;
}

std::optional<SDL_Point> WindowScreen::DragPoint(int x, int y) const {
  if (window_ == nullptr || presenter_ == nullptr) {
    return std::nullopt;
  }
  return presenter_->ScreenPoint(window_, x, y);
}

void WindowScreen::SetTitle(std::string_view title) {
  title_ = title;
  if (window_ != nullptr) {
    SDL_SetWindowTitle(window_, title_.c_str());
    eventsMayWait_ = true;
  }
}

}  // namespace platform::sdl
