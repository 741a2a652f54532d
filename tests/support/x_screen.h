#pragma once

// Include after the test framework, whose names the X headers' macros would otherwise replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

}  // namespace testing_support
