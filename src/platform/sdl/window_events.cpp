/*
 * Goes past SDL to Xlib for what it needs to know or change about the window. The functions get
 * the connection and window through X11Of; without X11 they report failure or no value, except
 * that waiting events are assumed, so that a caller looks.
 */
#include "platform/sdl/window_events.h"

// Apart from the rest of the backend: this header brings the X11 headers and their macros.
#include <SDL_syswm.h>

namespace platform::sdl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The window's X server connection and X window; false off X11.
bool X11Of(SDL_Window* window, Display*& display, Window& xWindow) {
  SDL_SysWMinfo info;
  // SDL checks this version against its own struct layout, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return false;
  }
  display = info.info.x11.display;
  xWindow = info.info.x11.window;
  return true;
}
#endif

}  // namespace

int WindowEventsFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xWindow = 0;
  if (X11Of(window, display, xWindow)) {
    return ConnectionNumber(display);
  }
#else
  (void)window;
#endif
  return -1;
}

bool EventsAlreadyRead(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xWindow = 0;
  if (X11Of(window, display, xWindow)) {
    // QueuedAlready counts only events Xlib holds in memory; it neither reads the connection nor
    // flushes requests.
    return XEventsQueued(display, QueuedAlready) > 0;
  }
#else
  (void)window;
#endif
  return true;
}

std::optional<SDL_Point> RealWindowSize(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xWindow = 0;
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  // This waits for the server's reply; events arriving ahead of it end up in Xlib's queue.
  if (X11Of(window, display, xWindow) &&
      XGetGeometry(display, xWindow, &root, &x, &y, &width, &height, &border, &depth) != 0) {
    return SDL_Point{static_cast<int>(width), static_cast<int>(height)};
  }
#else
  (void)window;
#endif
  return std::nullopt;
}

bool PaintBlackBehind(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xWindow = 0;
  if (X11Of(window, display, xWindow)) {
    XSetWindowBackground(display, xWindow, BlackPixel(display, DefaultScreen(display)));
    // Setting the background changes no pixels by itself: the clear paints it now, over anything
    // drawn, and the flush sends the buffered requests.
    XClearWindow(display, xWindow);
    XFlush(display);
    return true;
  }
#else
  (void)window;
#endif
  return false;
}

}  // namespace platform::sdl
