// The least an SDL program can do to show a picture: start SDL's video, open a window the size
// the game's would be, fill its surface with one colour (argv[1], RRGGBB) and show it, then wait
// to be killed. Its start-up is the floor under the game's. With a second argument "steps" it
// then moves 76 small dots 60 times a second, showing only the rectangles they touch, as the
// pause screen's stars do: the floor under that screen's cost.
#include <SDL.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Never returns; the benchmark kills it.
void Steps(SDL_Window* window, int scale) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  std::array<SDL_Point, 76> dots{};
  for (std::size_t i = 0; i < dots.size(); ++i) {
    dots[i] = {static_cast<int>(5 + i * 97 % 630), static_cast<int>(5 + i * 61 % 470)};
  }
  std::vector<SDL_Rect> rects;
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  const Uint32 lit = SDL_MapRGB(surface->format, 255, 255, 85);
  const Uint32 dark = SDL_MapRGB(surface->format, 0, 0, 0);
  while (true) {
    rects.clear();
    for (SDL_Point& dot : dots) {
      SDL_Rect old{(dot.x - 1) * scale, (dot.y - 1) * scale, 3 * scale, 3 * scale};
      SDL_FillRect(surface, &old, dark);
      rects.push_back(old);
      dot = {5 + (dot.x - 5 + 3) % 630, 5 + (dot.y - 5 + 1) % 470};
      SDL_Rect now{(dot.x - 1) * scale, (dot.y - 1) * scale, 3 * scale, 3 * scale};
      SDL_FillRect(surface, &now, lit);
      rects.push_back(now);
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
    SDL_PumpEvents();
    due.tv_nsec += 16'666'667;
    if (due.tv_nsec >= 1'000'000'000) {
      due.tv_nsec -= 1'000'000'000;
      ++due.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
  }
}

}  // namespace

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
  if (argc > 2 && std::strcmp(argv[2], "steps") == 0) {
    Steps(window, scale);
  }
  while (true) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) != 0 && event.type == SDL_QUIT) {
      break;
    }
  }
  SDL_Quit();
  return 0;
}
