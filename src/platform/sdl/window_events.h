#pragma once

#include <SDL.h>

namespace platform::sdl {

// The file descriptor on which the window's events arrive (its X server connection), so a
// wait can sleep on it to the nanosecond; -1 where SDL does not tell (a driver other than X11).
int WindowEventsFd(SDL_Window* window);

}  // namespace platform::sdl
