#include "engine/backends/window/window.h"

#include <algorithm>

#include "engine/backends/window/x11_manager.h"

namespace platform::sdl {
namespace {

constexpr int k_default_refresh_hz = 60;
constexpr int k_min_width = 640;
constexpr int k_min_height = 480;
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

// The window's icon: a small monitor showing the four-colour palette's
// bands, drawn here so that no image file has to travel with the programs.
void set_icon(SDL_Window* window) {
  constexpr int k_size = 32;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, k_size, k_size, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  constexpr uint32_t k_bands[4] = {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF};
  auto* pixels = static_cast<uint32_t*>(icon->pixels);
  const int stride = icon->pitch / static_cast<int>(sizeof(uint32_t));
  for (int y = 0; y < k_size; ++y) {
    for (int x = 0; x < k_size; ++x) {
      uint32_t colour = 0;  // transparent around the monitor
      if (y >= 2 && y < 26 && x >= 1 && x < 31) colour = 0xFF555555;  // the case
      if (y >= 4 && y < 24 && x >= 3 && x < 29) colour = k_bands[(x - 3) * 4 / 26];
      if (y >= 26 && y < 30 && x >= 10 && x < 22) colour = 0xFF555555;  // the stand
      pixels[y * stride + x] = colour;
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

std::string sdl_error(const std::string& what) {
  return what + ": " + SDL_GetError();
}

}  // namespace

util::Result<std::unique_ptr<Window>, std::string> Window::open(const std::string& title, int scale,
                                                                Scaling scaling) {
  std::unique_ptr<Window> w(new Window());
  w->scaling_ = scaling;
  const SDL_Rect usable = usable_area();
  scale = starting_scale(scale, usable);
  const int width = k_base_width * scale, height = k_base_height * scale;
  // The window's pixels are written directly (shared memory on X11); a
  // graphics renderer behind them would cost far more than it saves.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  w->window_ = SDL_CreateWindow(
      title.c_str(), centred(usable.x, usable.w, width), centred(usable.y, usable.h, height), width,
      height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!w->window_) return util::fail(sdl_error("cannot open a window"));
  set_icon(w->window_);
  // Small enough for any desktop, large enough to keep text readable.
  SDL_SetWindowMinimumSize(w->window_, std::min(k_min_width, usable.w),
                           std::min(k_min_height, usable.h));
  if (!SDL_GetWindowSurface(w->window_)) return util::fail(sdl_error("cannot draw in the window"));
  // Shown only now, with its icon and size limits, which a window manager
  // reads when the window appears.
  SDL_ShowWindow(w->window_);
  return w;
}

Window::~Window() {
  if (window_) SDL_DestroyWindow(window_);
}

void Window::upload(const Frame& frame) {
  if (frame.width <= 0) return;
  if (whole_frame_ || frame.width != frame_.width || frame.height != frame_.height) {
    frame_ = frame;
    whole_frame_ = true;
    return;
  }
  // Only the rows from the first changed one to the last are drawn again:
  // a program that draws a little at a time costs little to show.
  const auto row = [](const Frame& f, int y) {
    return f.argb.begin() + static_cast<std::ptrdiff_t>(y) * f.width;
  };
  int first = -1, last = -1;
  for (int y = 0; y < frame.height; ++y) {
    if (std::equal(row(frame, y), row(frame, y) + frame.width, row(frame_, y))) continue;
    if (first < 0) first = y;
    last = y;
  }
  if (first < 0) return;
  std::copy(row(frame, first), row(frame, last + 1),
            frame_.argb.begin() + static_cast<std::ptrdiff_t>(first) * frame_.width);
  patches_.push_back(PictureRect{0, first, frame.width, last + 1 - first});
}

void Window::upload(const CellPatch& patch) {
  if (patch.x < 0 || patch.y < 0 || patch.x + 8 > frame_.width || patch.y + 8 > frame_.height)
    return;
  for (int y = 0; y < 8; ++y) {
    std::copy_n(&patch.argb[8 * y], 8,
                &frame_.argb[static_cast<std::size_t>(patch.y + y) * frame_.width + patch.x]);
  }
  patches_.push_back(PictureRect{patch.x, patch.y, 8, 8});
}

void Window::draw_region(SDL_Surface* surface, const PictureRect& region) {
  if (region.width <= 0 || region.height <= 0 || frame_.width <= 0) return;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const int bytes = surface->format->BytesPerPixel;
  uint8_t* target = pixels + static_cast<std::size_t>(region.y) * surface->pitch +
                    static_cast<std::size_t>(region.x) * bytes;
  // The whole region at once, so that the scaler copies the rows that repeat
  // one above: straight into a surface of the scaler's own pixel format,
  // else through a buffer converted in one call.
  if (surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch % 4 == 0) {
    scaler_.draw(frame_, region, reinterpret_cast<uint32_t*>(target),
                 static_cast<std::size_t>(surface->pitch / 4));
    return;
  }
  row_.resize(static_cast<std::size_t>(region.width) * region.height);
  scaler_.draw(frame_, region, row_.data(), static_cast<std::size_t>(region.width));
  SDL_ConvertPixels(region.width, region.height, SDL_PIXELFORMAT_RGB888, row_.data(),
                    region.width * static_cast<int>(sizeof(uint32_t)), surface->format->format,
                    target, surface->pitch);
}

void Window::show(bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const bool reshaped = surface->w != surface_width_ || surface->h != surface_height_ ||
                        frame_.width != frame_width_ || frame_.height != frame_height_;
  if (reshaped) {
    Scaling scaling = scaling_;
    const PictureRect rect =
        scaled_rect(scaling, frame_.width, frame_.height, surface->w, surface->h);
    scaler_.prepare(scaling, frame_.width, frame_.height, rect);
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    frame_width_ = frame_.width;
    frame_height_ = frame_.height;
  }
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  if (whole || reshaped || whole_frame_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    draw_region(surface, scaler_.rect());
    if (locked) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  } else if (!patches_.empty()) {
    std::vector<SDL_Rect> rects;
    for (const PictureRect& patch : patches_) {
      const PictureRect region = scaler_.region_of(patch);
      if (region.width <= 0 || region.height <= 0) continue;
      draw_region(surface, region);
      rects.push_back(SDL_Rect{region.x, region.y, region.width, region.height});
    }
    if (locked) SDL_UnlockSurface(surface);
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  } else if (locked) {
    SDL_UnlockSurface(surface);
  }
  whole_frame_ = false;
  patches_.clear();
}

void Window::set_title(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

void Window::toggle_fullscreen() {
  const bool full = covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (covering_) {
    // Back to where the window was before it covered the display.
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    covering_ = false;
  } else if (!full && !window_manager_present()) {
    // Nobody to grant full screen: the window covers the display itself,
    // which on a bare X server only its own request can do.
    SDL_Rect display{};
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0)
      return;
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    covering_ = true;
  } else {
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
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
