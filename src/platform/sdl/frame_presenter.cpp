#include "platform/sdl/frame_presenter.h"

#include <glob.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/machine/changed_rects.h"
#include "platform/machine/sharp_scaler.h"
#include "platform/sdl/window_events.h"

namespace platform::sdl {

namespace {

// The texture's pixels.
constexpr std::array<std::uint32_t, 16> MakeArgbPalette() {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) {
    // Opaque alpha on top, then red, green and blue, to match the texture's ARGB8888 format: red
    // 0xAA, green 0x55 and blue 0 give 0xFFAA5500.
    argb[i] = 0xFF000000u | std::uint32_t{kPalette[i].r} << 16 | std::uint32_t{kPalette[i].g} << 8 |
              kPalette[i].b;
  }
  return argb;
}
constexpr std::array<std::uint32_t, 16> kArgb = MakeArgbPalette();

// Whether each colour channel of the surface's pixels is a byte of its own, as the sharp
// scaler blends them.
bool ByteChannels(const SDL_PixelFormat& format) {
  for (const Uint32 mask : {format.Rmask, format.Gmask, format.Bmask}) {
    if (mask != 0xFFu && mask != 0xFF00u && mask != 0xFF0000u && mask != 0xFF000000u) {
      return false;
    }
  }
  return true;
}

class SurfacePresenter : public FramePresenter {
 public:
  SurfacePresenter(SDL_Window* window, machine::Scaling scaling)
      : FramePresenter(scaling), window_(window) {}

  bool Usable() {
    SDL_Surface* surface = Take();
    if (surface == nullptr) {
      return false;
    }
    PlaceOn(*surface);
    return true;
  }

  bool Show(Framebuffer& frame, bool all) override {
    SDL_Surface* surface = Take();
    if (surface == nullptr) {
      return false;
    }
    // The display may show less of the surface than SDL made (a full screen asked for and
    // not given): the screen goes where it shows.
    const bool moved = PlaceOn(*surface);
    const bool sharp = !place_.Whole();
    if (sharp && !ByteChannels(*surface->format)) {
      return false;  // a renderer then draws it
    }
    if (surface != surface_ || moved) {
      surface_ = surface;
      for (std::size_t i = 0; i < colours_.size(); ++i) {
        colours_[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
      }
      if (black_) {
        // Shown so far: black everywhere. (The surface's other pixels are never sent.)
        shown_.fill(0);
        frame.changedColumns.fill(Framebuffer::kAllColumns);
      } else {
        all = true;
      }
    }
    black_ = false;
    rects_.clear();
    if (all) {
      FillBorders(*surface);
      shown_ = frame.pixels;
      frame.changedColumns.fill(0);
      rects_.push_back({0, 0, kScreenWidth, kScreenHeight});
    } else {
      machine::ChangedRects(frame, shown_, changed_);
      for (const machine::PixelRect& r : changed_) {
        rects_.push_back({r.x, r.y, r.w, r.h});
      }
    }
    if (rects_.empty()) {
      return true;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
      return false;
    }
    if (sharp) {
      scaler_.Place(place_);
    }
    for (SDL_Rect& r : rects_) {
      // Each rectangle becomes the window's pixels it was drawn into.
      r = sharp ? DrawSharp(*surface, r) : Draw(*surface, r);
    }
    if (SDL_MUSTLOCK(surface)) {
      SDL_UnlockSurface(surface);
    }
    if (all) {
      const SDL_Rect shown{0, 0, area_.x, area_.y};
      return SDL_UpdateWindowSurfaceRects(window_, &shown, 1) == 0;
    }
    std::erase_if(rects_, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
    return rects_.empty() || SDL_UpdateWindowSurfaceRects(window_, rects_.data(),
                                                          static_cast<int>(rects_.size())) == 0;
  }

  const char* Name() const override { return "window surface"; }
  void WindowIsBlack() override {
    black_ = true;
    // Makes the next Show take the path for a new surface, where black_ is looked at.
    surface_ = nullptr;
  }

 private:
  SDL_Surface* Take() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // Draw writes 32-bit pixels and does not clip, so a surface of another depth or one smaller
    // than the screen at scale 1 is refused.
    if (surface == nullptr || surface->format->BytesPerPixel != 4 || surface->w < kScreenWidth ||
        surface->h < kScreenHeight) {
      return nullptr;
    }
    return surface;
  }

  // Places the screen in what the display shows of the surface, all of it on the surface: a
  // whole multiple cut at the edges of a smaller part starts at its top left.
  bool PlaceOn(SDL_Surface& surface) {
    const bool moved = Place(window_, surface.w, surface.h);
    place_.x = std::max(place_.x, 0);
    place_.y = std::max(place_.y, 0);
    return moved;
  }

  // The black bars around the scaled screen.
  void FillBorders(SDL_Surface& surface) {
    const int w = place_.width;
    const int h = place_.height;
    const SDL_Rect bars[] = {{0, 0, area_.x, place_.y},
                             {0, place_.y + h, area_.x, area_.y - place_.y - h},
                             {0, place_.y, place_.x, h},
                             {place_.x + w, place_.y, area_.x - place_.x - w, h}};
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) {
        SDL_FillRect(&surface, &bar, colours_[0]);
      }
    }
  }

  // Rectangle `r` of the screen at a whole multiple, from the picture as shown.
  SDL_Rect Draw(SDL_Surface& surface, const SDL_Rect& r) {
    const int scale = place_.prescale;
    const auto pitch = static_cast<std::size_t>(surface.pitch);
    const std::size_t bytes = static_cast<std::size_t>(r.w) * scale * 4;
    auto* base = static_cast<std::uint8_t*>(surface.pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
      std::uint8_t* first = base + static_cast<std::size_t>(place_.y + y * scale) * pitch +
                            static_cast<std::size_t>(place_.x + r.x * scale) * 4;
      auto* out = reinterpret_cast<std::uint32_t*>(first);
      const std::uint8_t* from = shown_.data() + static_cast<std::size_t>(y) * kScreenWidth + r.x;
      for (int x = 0; x < r.w; ++x) {
        const std::uint32_t colour = colours_[from[x] & 15];
        for (int k = 0; k < scale; ++k) {
          *out++ = colour;
        }
      }
      for (int k = 1; k < scale; ++k) {
        std::memcpy(first + static_cast<std::size_t>(k) * pitch, first, bytes);
      }
    }
    return {place_.x + r.x * scale, place_.y + r.y * scale, r.w * scale, r.h * scale};
  }

  // The same at a sharp scale: the window's pixels that rectangle `r` of the screen touches.
  SDL_Rect DrawSharp(SDL_Surface& surface, const SDL_Rect& r) {
    auto* origin = static_cast<std::uint8_t*>(surface.pixels) +
                   static_cast<std::ptrdiff_t>(place_.y) * surface.pitch +
                   static_cast<std::ptrdiff_t>(place_.x) * 4;
    const machine::PixelRect drawn =
        scaler_.Draw(shown_.data(), colours_, {r.x, r.y, r.w, r.h}, origin, surface.pitch);
    return {place_.x + drawn.x, place_.y + drawn.y, drawn.w, drawn.h};
  }

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  std::array<std::uint32_t, 16> colours_{};
  machine::ShownPixels shown_{};
  bool black_ = false;  // the window shows black everywhere, whatever the surface holds
  std::vector<machine::PixelRect> changed_;
  std::vector<SDL_Rect> rects_;
  machine::SharpScaler scaler_;
};

class RendererPresenter : public FramePresenter {
 public:
  RendererPresenter(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture,
                    const char* name, machine::Scaling scaling)
      : FramePresenter(scaling),
        window_(window),
        renderer_(renderer),
        texture_(texture),
        name_(name),
        bottomUp_(std::strncmp(name, "opengl", 6) == 0) {
    PlaceInOutput();
  }
  ~RendererPresenter() override {
    if (enlarged_ != nullptr) {
      SDL_DestroyTexture(enlarged_);
    }
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  bool Show(Framebuffer& frame, bool all) override {
    int top = kScreenHeight;
    int bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      if (all || frame.rowVersion[y] > shownVersion_) {
        top = std::min(top, y);
        bottom = y;
      }
    }
    shownVersion_ = frame.version;
    if (top <= bottom) {
      const SDL_Rect rows{0, top, kScreenWidth, bottom - top + 1};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) != 0) {
        return false;
      }
      const std::uint8_t* from = frame.pixels.data() + static_cast<std::size_t>(top) * kScreenWidth;
      for (int y = 0; y < rows.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < kScreenWidth; ++x) {
          row[x] = kArgb[*from++ & 15];
        }
      }
      SDL_UnlockTexture(texture_);
    }
    const int height = PlaceInOutput();
    SDL_Texture* shown = texture_;
    if (!place_.Whole()) {
      shown = Enlarged(frame, top, bottom);
    }
    // OpenGL counts the rows up from the bottom of the output SDL has, which lies below the
    // drawable's when the display shows less of it.
    const int rise = bottomUp_ ? height - area_.y : 0;
    const SDL_Rect to{place_.x, place_.y + rise, place_.width, place_.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &to);
    SDL_RenderPresent(renderer_);
    return true;
  }

  const char* Name() const override { return name_; }

 private:
  // Places the screen in the renderer's output as the display shows it; the output's height.
  int PlaceInOutput() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
      return area_.y;
    }
    Place(window_, width, height);
    return height;
  }

  // The screen enlarged by the prescale with nearest sampling, to be filtered linearly to its
  // place, brought up to date with rows `top` to `bottom` of `frame`: drawn from the texture
  // into a render target, or, where the renderer has none, written row by row into a
  // streaming texture. The texture itself when neither can be made (nearest sampling only).
  SDL_Texture* Enlarged(const Framebuffer& frame, int top, int bottom) {
    const int scale = place_.prescale;
    bool fresh = false;
    if (enlarged_ == nullptr || enlargedScale_ != scale) {
      if (enlarged_ != nullptr) {
        SDL_DestroyTexture(enlarged_);
      }
      enlarged_ = MakeEnlarged(scale);
      enlargedScale_ = scale;
      fresh = true;
    }
    if (enlarged_ == nullptr) {
      return texture_;
    }
    if (fresh) {
      top = 0;
      bottom = kScreenHeight - 1;
    }
    if (top > bottom) {
      return enlarged_;
    }
    if (enlargedIsTarget_) {
      if (SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
      }
      return enlarged_;
    }
    const SDL_Rect rows{0, top * scale, kScreenWidth * scale, (bottom - top + 1) * scale};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(enlarged_, &rows, &pixels, &pitch) != 0) {
      return texture_;
    }
    auto* out = static_cast<std::uint8_t*>(pixels);
    const std::size_t bytes = static_cast<std::size_t>(rows.w) * 4;
    for (int y = top; y <= bottom; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(out);
      const std::uint8_t* from = frame.pixels.data() + static_cast<std::size_t>(y) * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) {
        row = std::fill_n(row, scale, kArgb[from[x] & 15]);
      }
      for (int k = 1; k < scale; ++k) {
        std::memcpy(out + static_cast<std::ptrdiff_t>(k) * pitch, out, bytes);
      }
      out += static_cast<std::ptrdiff_t>(scale) * pitch;
    }
    SDL_UnlockTexture(enlarged_);
    return enlarged_;
  }

  SDL_Texture* MakeEnlarged(int scale) {
    SDL_Texture* texture = nullptr;
    enlargedIsTarget_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    if (enlargedIsTarget_) {
      texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  kScreenWidth * scale, kScreenHeight * scale);
    }
    if (texture == nullptr) {
      enlargedIsTarget_ = false;
      texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  kScreenWidth * scale, kScreenHeight * scale);
    }
    if (texture != nullptr) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  const char* name_;
  bool bottomUp_;  // OpenGL's rows
  std::uint64_t shownVersion_ = 0;
  SDL_Texture* enlarged_ = nullptr;  // for a sharp scale
  int enlargedScale_ = 0;
  bool enlargedIsTarget_ = false;
};

}  // namespace

SDL_Point FramePresenter::ScreenPoint(SDL_Window* window, int x, int y) const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // The mouse counts the window's points, the picture its pixels, which a display that
  // doubles its pixels has more of. Rounded down, so that a point left of or above the
  // screen is outside it too.
  const auto pixels = [&](int v) {
    if (width <= 0 || outputWidth_ <= 0 || outputWidth_ == width) {
      return v;
    }
    const std::int64_t scaled = std::int64_t{v} * outputWidth_;
    return static_cast<int>(scaled >= 0 ? scaled / width : -1 - (-1 - scaled) / width);
  };
  const machine::ScreenPoint at = machine::PointOnScreen(place_, pixels(x), pixels(y));
  return {at.x, at.y};
}

bool FramePresenter::Place(SDL_Window* window, int width, int height) {
  outputWidth_ = width;
  if (!realSizeKnown_) {
    realSize_ = RealWindowSize(window);
    realSizeKnown_ = true;
  }
  if (realSize_) {
    width = std::min(width, realSize_->x);
    height = std::min(height, realSize_->y);
  }
  const bool changed = width != area_.x || height != area_.y;
  area_ = {width, height};
  place_ = machine::PlaceScreen(width, height, scaling_);
  return changed;
}

std::unique_ptr<FramePresenter> MakeSurfacePresenter(SDL_Window* window, machine::Scaling scaling) {
  // The display's own window memory, not a texture SDL would draw through OpenGL for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto presenter = std::make_unique<SurfacePresenter>(window, scaling);
  if (!presenter->Usable()) {
    return nullptr;
  }
  return presenter;
}

std::unique_ptr<FramePresenter> MakeRendererPresenter(SDL_Window* window, Uint32 flags,
                                                      machine::Scaling scaling) {
  // SDL's software renderer draws into the window's surface: let that be the display's own
  // window memory too, whose rows count from the top as ours do, not a texture SDL would
  // draw through OpenGL. (A GPU's renderer draws without it.)
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  if (renderer == nullptr) {
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTexture(
      renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (texture == nullptr) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_RendererInfo info{};
  const char* name = SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "renderer";
  return std::make_unique<RendererPresenter>(window, renderer, texture, name, scaling);
}

bool SoftwareGlName(const char* renderer) {
  if (renderer == nullptr) {
    // A driver that gives no name counts as software.
    return true;
  }
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    // Looks for a part of the text, since drivers add details after the name. Upper and lower case
    // matter.
    if (std::strstr(renderer, name) != nullptr) {
      return true;
    }
  }
  return false;
}

bool CurrentGlIsSoftware() {
  // glGetString needs a current context. Without one there is no OpenGL drawing to judge.
  if (SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  // Looked up at run time, so the program need not be linked with an OpenGL library.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  return getString != nullptr &&
         SoftwareGlName(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

bool OnlySoftwareGl() {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // Unset, empty and "0" all mean not forced; any other value counts as a yes.
  if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "0") != 0) {
    return true;
  }
  const char* gallium = std::getenv("GALLIUM_DRIVER");
  // The test for null has to come first, because SoftwareGlName answers true for a null name.
  if (gallium != nullptr && SoftwareGlName(gallium)) {
    return true;
  }
  // A GPU's Mesa driver draws through a render node.
  glob_t found{};
  // Matches names such as /dev/dri/renderD128. When nothing matches, glob returns an error code,
  // which counts as no GPU.
  const bool gpu = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return !gpu;
}

}  // namespace platform::sdl
