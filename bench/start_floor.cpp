// The least an SDL program can do to show a picture: start SDL's video, open a window the size
// the game's would be, fill its surface with one colour (argv[1], RRGGBB) and show it, then wait
// to be killed. Its start-up is the floor under the game's.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv) {
  const auto rgb = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 16) : 0);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return 1;
  }
  SDL_Rect usable{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = std::max(1, std::min((usable.w - 32) / 640, (usable.h - 64) / 480));
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    return 1;
  }
  SDL_FillRect(surface, nullptr,
               SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  SDL_UpdateWindowSurface(window);
  while (true) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) != 0 && event.type == SDL_QUIT) {
      break;
    }
  }
  SDL_Quit();
  return 0;
}
