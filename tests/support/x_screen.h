#pragma once

// Include after the test framework, whose names the X headers' macros would otherwise replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace testing_support {

// The pixel at (px, py) of the screen of an open display as 0xRRGGBB; 0xFFFFFFFF when it cannot
// be read.
inline unsigned long ScreenPixel(Display* display, int px, int py) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), px, py, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return 0xFFFFFFFFul;
  }
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// The same on the X screen of `x`, for one look.
inline unsigned long ScreenPixel(const VirtualDisplay& x, int px, int py) {
  Display* display = XOpenDisplay(x.Name().c_str());
  if (display == nullptr) {
    return 0xFFFFFFFFul;
  }
  const unsigned long pixel = ScreenPixel(display, px, py);
  XCloseDisplay(display);
  return pixel;
}

// The framebuffer as the X screen of `x` shows it where `map` says: the colour (0xRRGGBB) at the
// centre of each logical pixel, row after row; empty when it cannot be read.
inline std::vector<unsigned long> ShownScreen(const VirtualDisplay& x, const PixelMapping& map) {
  std::vector<unsigned long> pixels;
  Display* display = XOpenDisplay(x.Name().c_str());
  if (display == nullptr) {
    return pixels;
  }
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), map.Left(), map.Top(),
                static_cast<unsigned>(platform::kScreenWidth * map.scale),
                static_cast<unsigned>(platform::kScreenHeight * map.scale), AllPlanes, ZPixmap);
  if (image != nullptr) {
    pixels.reserve(std::size_t{platform::kScreenWidth} * platform::kScreenHeight);
    for (int ly = 0; ly < platform::kScreenHeight; ++ly) {
      for (int lx = 0; lx < platform::kScreenWidth; ++lx) {
        pixels.push_back(XGetPixel(image, map.X(lx) - map.Left(), map.Y(ly) - map.Top()) &
                         0xFFFFFF);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixels;
}

// Whether `window` is a shown dialog titled `title`.
inline bool ShownDialog(Display* display, Window window, const std::string& title) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return false;
  }
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  bool isDialog = false;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, type, 0, 16, False, XA_ATOM, &actual, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      isDialog = isDialog || atoms[i] == dialog;
    }
  }
  XFree(data);
  data = nullptr;
  bool named = false;
  if (isDialog &&
      XGetWindowProperty(display, window, name, 0, 256, False, utf8, &actual, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    named = std::string(reinterpret_cast<const char*>(data), count) == title;
  }
  XFree(data);
  return named;
}

// Waits up to `timeoutMs` for a dialog titled `title` (a message box, say) to show on `x`, and
// gives it the focus; its id, or empty.
inline std::string FocusedDialog(const VirtualDisplay& x, const std::string& title,
                                 int timeoutMs = 20000) {
  Display* display = XOpenDisplay(x.Name().c_str());
  if (display == nullptr) {
    return {};
  }
  const Window root = DefaultRootWindow(display);
  // Each window shown from now on wakes the wait below.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Window found = None;
  while (found == None) {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && found == None; ++i) {
        if (ShownDialog(display, children[i], title)) {
          found = children[i];
        }
      }
      XFree(children);
    }
    if (found != None) {
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      break;
    }
    if (XPending(display) == 0) {
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
  if (found != None) {
    XSetInputFocus(display, found, RevertToParent, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return found == None ? std::string() : std::to_string(found);
}

}  // namespace testing_support
