#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/machine/screen_place.h"

namespace platform::sdl {

// Shows the framebuffer in a window: 640 x 480 placed as `scaling` has it (machine::PlaceScreen),
// centred on black.
class FramePresenter {
 public:
  explicit FramePresenter(machine::Scaling scaling) : scaling_(scaling) {}
  virtual ~FramePresenter() = default;
  // Shows `frame`: the rows changed since the last call, or every row when `all` (the window
  // was exposed, resized or is new), taking its changed columns. False when the window could
  // not be drawn.
  virtual bool Show(Framebuffer& frame, bool all) = 0;
  // For reports: which way the window is drawn.
  virtual const char* Name() const = 0;
  // The window shows black everywhere: the first picture need only send what differs.
  virtual void WindowIsBlack() {}
  // Where the position (x, y) of a mouse event in the window falls on the screen as last
  // shown, in framebuffer pixels; outside it, a point beyond its edges.
  SDL_Point ScreenPoint(SDL_Window* window, int x, int y) const;
  // The window may have changed its size (a window event, a full screen asked for or left):
  // the next picture asks the display what it really shows. Asking at every picture would
  // cost a round trip to the display, and a wake-up, each time.
  void SizeMayHaveChanged() { realSizeKnown_ = false; }

 protected:
  // Places the screen in the window, whose pixels SDL has as `width` x `height`: in as much
  // of them as the display really shows. True when that part changed.
  bool Place(SDL_Window* window, int width, int height);

  SDL_Point area_{};  // the part of SDL's pixels that the display shows, from the top left
  machine::ScreenPlace place_;  // the screen's place in it
  int outputWidth_ = 0;         // SDL's width of the window in pixels, for the mouse's positions

 private:
  machine::Scaling scaling_;
  bool realSizeKnown_ = false;
  std::optional<SDL_Point> realSize_;  // what the display really shows, when it says
};

// Draws straight into the window's own surface, copying only the changed pixels and sending
// only their rectangles to the display: the cheapest way when there is no GPU. A sharp scale
// is drawn by machine::SharpScaler. Nullptr when the window has no surface of 32-bit pixels.
std::unique_ptr<FramePresenter> MakeSurfacePresenter(SDL_Window* window, machine::Scaling scaling);

// Through an SDL renderer (a GPU's, or SDL's own software one) and a streaming texture that
// takes the changed rows; a sharp scale enlarges it by the prescale with nearest sampling into
// a render target and filters that linearly to the picture's rectangle. Nullptr when the
// renderer cannot be made.
std::unique_ptr<FramePresenter> MakeRendererPresenter(SDL_Window* window, Uint32 flags,
                                                      machine::Scaling scaling);

// Whether OpenGL here can only be a software rasteriser, judged without starting it: no GPU
// device to draw with, or software forced.
bool OnlySoftwareGl();

// Whether the OpenGL context current on this thread (an SDL renderer's) draws in software.
bool CurrentGlIsSoftware();

// Whether an OpenGL renderer's name is one of Mesa's software rasterisers.
bool SoftwareGlName(const char* renderer);

}  // namespace platform::sdl
