#include "engine/platform/sdl/window.h"

#include <algorithm>

namespace platform::sdl {
namespace {

constexpr int k_default_refresh_hz = 60;
constexpr int k_min_width = 320;
constexpr int k_min_height = 240;
constexpr int k_decoration_allowance = 64;  // title bar and frame, outside the usable area

// The usable area of the first display: the desktop less its panels.
SDL_Rect usable_area() {
  SDL_Rect usable{0, 0, k_base_width, k_base_height + k_decoration_allowance};
  SDL_GetDisplayUsableBounds(0, &usable);
  return usable;
}

// The scale asked for, or the largest that fits when none was asked for or
// the one asked for does not fit: a window larger than the desktop would
// hide its title bar and edges.
int starting_scale(int requested, const SDL_Rect& usable) {
  const int fits = default_scale(usable.w, usable.h - k_decoration_allowance);
  return requested > 0 ? std::min(requested, fits) : fits;
}

// Centred in the usable area, and inside it where the window is smaller.
int centred(int start, int room, int size) {
  return start + std::max(0, (room - size) / 2);
}

std::string sdl_error(const std::string& what) {
  return what + ": " + SDL_GetError();
}

}  // namespace

util::Result<std::unique_ptr<Window>, std::string> Window::open(const std::string& title,
                                                                int scale) {
  std::unique_ptr<Window> w(new Window());
  const SDL_Rect usable = usable_area();
  scale = starting_scale(scale, usable);
  const int width = k_base_width * scale, height = k_base_height * scale;
  // Nearest-neighbour sampling keeps every pixel of the screen sharp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Hidden until the renderer is there: making the renderer may replace
  // the window with one that suits it, and a window that flashes up and
  // goes again is no way to start.
  w->window_ = SDL_CreateWindow(
      title.c_str(), centred(usable.x, usable.w, width), centred(usable.y, usable.h, height), width,
      height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!w->window_) return util::fail(sdl_error("cannot open a window"));
  SDL_SetWindowMinimumSize(w->window_, k_min_width, k_min_height);
  // No vertical sync: the backend limits presents to one a refresh itself,
  // and a program must not stall in a present while it draws.
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) return util::fail(sdl_error("cannot draw in the window"));
  SDL_ShowWindow(w->window_);
  return w;
}

Window::~Window() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool Window::ensure_texture(int width, int height) {
  if (texture_ && texture_width_ == width && texture_height_ == height) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  texture_width_ = width;
  texture_height_ = height;
  return true;
}

void Window::upload(const Frame& frame) {
  if (frame.width <= 0 || !ensure_texture(frame.width, frame.height)) return;
  SDL_UpdateTexture(texture_, nullptr, frame.argb.data(),
                    frame.width * static_cast<int>(sizeof(uint32_t)));
}

void Window::upload(const CellPatch& patch) {
  if (!texture_ || patch.x + 8 > texture_width_ || patch.y + 8 > texture_height_) return;
  const SDL_Rect cell{patch.x, patch.y, 8, 8};
  SDL_UpdateTexture(texture_, &cell, patch.argb.data(), 8 * static_cast<int>(sizeof(uint32_t)));
}

void Window::show() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PictureRect rect = picture_rect(width, height);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

void Window::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The mouse pointer has nothing to do on the screen; hide it in full screen.
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

uint32_t Window::refresh_ms() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  int hz = k_default_refresh_hz;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  return static_cast<uint32_t>(1000 / hz);
}

}  // namespace platform::sdl
