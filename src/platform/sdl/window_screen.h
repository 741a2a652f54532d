#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/sdl/frame_presenter.h"

namespace platform::sdl {

class MachineProbe;
struct WindowIcon;

// The window that shows the framebuffer, and when it is shown: when the program's change is
// complete, at most once a display refresh, and always before the program sleeps.
class WindowScreen {
 public:
  // The picture is placed in the window as `scaling` has it. `arrivals` counts the keys taken
  // from the window (an answer to one is not held back); `eventsMayWait` is set whenever SDL
  // may hold events read while it talked to the display.
  WindowScreen(std::string title, machine::Scaling scaling, MachineProbe* probe,
               const std::uint64_t& arrivals, bool& eventsMayWait);
  ~WindowScreen();
  WindowScreen(const WindowScreen&) = delete;
  WindowScreen& operator=(const WindowScreen&) = delete;

  // The icon the window shows from when it opens; its pixels must outlive the screen.
  void SetIcon(const WindowIcon& icon);

  // Shows `frame` in the window, opening it unless it is open; false when no window can be had.
  bool Open(Framebuffer& frame);
  void Close();
  SDL_Window* Window() const { return window_; }
  const Framebuffer* Frame() const { return frame_; }
  // Whether SDL's video has started (events come only then).
  bool VideoStarted() const { return videoStarted_; }
  // Where the window's events arrive, -1 when not known.
  int EventsFd() const { return eventsFd_; }
  // When the last frame was shown (steady nanoseconds); 0 before the first.
  std::int64_t LastPresentNs() const { return lastPresentNs_; }
  // How the window is drawn, for reports; empty without a window.
  std::string PresenterName() const;

  // Whether the window shows an older picture than the frame (or must be shown again).
  bool FrameStale() const;
  // Shows a stale frame if a display refresh has passed since the last, before the program
  // sleeps.
  void PresentIfDue();
  // When a stale frame may next be shown.
  std::int64_t PresentDueNs() const;
  // At a look that does not sleep: shows the frame only once it has been stale for a refresh,
  // so a program busy drawing is shown at the display's pace and one that is about to sleep
  // first completes its picture.
  void PresentIfLong();
  // Shows the frame now if it changed (before blocking, and before a message box).
  void PresentNow();

  // A window event of SDL's (SDL_WINDOWEVENT_...): hidden, or to be shown again.
  void WindowEvent(std::uint8_t event);
  // Alt+Enter: between the desktop's full screen and a window. Full screen hides the pointer
  // unless the program takes the mouse.
  void ToggleFullScreen(bool programTakesMouse);
  // Where a mouse event at window position (x, y) falls on the screen; none on the black
  // around it.
  std::optional<SDL_Point> ScreenPoint(int x, int y) const;
  // The same for a drag, which may go on beyond the screen and the window: a point beyond the
  // screen's edges there; none without a window.
  std::optional<SDL_Point> DragPoint(int x, int y) const;
  void SetTitle(std::string_view title);

 private:
  void Present();

  std::string title_;  // the window's; the program's name until it sets one
  machine::Scaling scaling_;
  int iconSize_ = 0;
  const std::uint8_t* iconPixels_ = nullptr;
  MachineProbe* probe_;
  const std::uint64_t& arrivals_;
  bool& eventsMayWait_;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<FramePresenter> presenter_;
  Framebuffer* frame_ = nullptr;
  std::uint64_t shownVersion_ = 0;
  bool mustPresent_ = false;
  bool minimised_ = false;
  std::int64_t lastPresentNs_ = 0;
  std::int64_t presentBeforeNs_ = 0;  // the present before the last
  std::uint64_t arrivalsShown_ = 0;   // the keys that had arrived at the last present
  std::int64_t staleSinceNs_ = 0;     // when a look first found the frame changed; 0: not yet
  std::int64_t refreshNs_ = 16'666'667;
  bool videoStarted_ = false;
  int eventsFd_ = -1;          // where the window's events arrive, when known
  bool firstOnBlack_ = false;  // nothing shown yet on a window the display keeps black
};

}  // namespace platform::sdl
