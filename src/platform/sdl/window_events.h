#pragma once

#include <SDL.h>

#include <optional>

namespace platform::sdl {

// The file descriptor on which the window's events arrive (its X server connection), so a
// wait can sleep on it to the nanosecond; -1 where SDL does not tell (a driver other than X11).
int WindowEventsFd(SDL_Window* window);

// Whether events the display has sent already wait, read, in the window's connection (as a
// present that waited for the display's answer leaves them), which a look at the file
// descriptor does not see. True where SDL does not tell.
bool EventsAlreadyRead(SDL_Window* window);

// The size the display has given the window, in pixels, asked of the display now; none where
// SDL does not tell how (a driver other than X11). SDL's own size can be one the window never
// got: the full screen asked for with no window manager to give it.
std::optional<SDL_Point> RealWindowSize(SDL_Window* window);

// Has the display fill the window with black wherever nothing has been drawn (now, and when a
// part of it is uncovered), so a first picture need only send what is not black. False where
// SDL does not tell how (a driver other than X11): the window's content is then unknown.
bool PaintBlackBehind(SDL_Window* window);

}  // namespace platform::sdl
