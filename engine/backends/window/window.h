// The window that shows the screen: a resizable window whose picture is the
// frame scaled (sharp by default) into the window's own pixels, black bars
// around it, with a full-screen mode. No graphics renderer is involved: the
// frame is small, and a cursor blink redraws only the pixels of its cell.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/window/frame.h"
#include "engine/backends/window/scaler.h"
#include "engine/platform/options.h"
#include "engine/util/result.h"

namespace platform::sdl {

class Window {
 public:
  // Opens the window at `scale` times 640 x 480 (0, or too large for the
  // desktop: the largest that fits). SDL's video subsystem must be running.
  static util::Result<std::unique_ptr<Window>, std::string> open(const std::string& title,
                                                                 int scale, Scaling scaling);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The picture is kept between presents: a whole frame replaces it, a
  // patch changes one cell of it.
  void upload(const Frame& frame);
  void upload(const CellPatch& patch);
  // Shows what changed since the last show; `whole` draws the whole window
  // again, bars included (after it was resized or uncovered).
  void show(bool whole);

  void toggle_fullscreen();
  void set_title(const std::string& title);

  uint32_t id() const { return SDL_GetWindowID(window_); }

  // One refresh of the display the window is on.
  uint32_t refresh_ms() const;

 private:
  Window() = default;
  void draw_region(SDL_Surface* surface, const PictureRect& region);

  SDL_Window* window_ = nullptr;
  Scaling scaling_ = Scaling::sharp;
  Frame frame_;
  Scaler scaler_;
  int surface_width_ = 0, surface_height_ = 0;  // what the scaler was prepared for
  int frame_width_ = 0, frame_height_ = 0;
  bool covering_ = false;             // covers the display, full screen with no window manager
  SDL_Rect windowed_{};               // where the window was before it covered the display
  bool whole_frame_ = true;           // the whole picture needs drawing
  std::vector<PictureRect> patches_;  // frame cells changed since the last show
  std::vector<uint32_t> row_;         // a region of scaled pixels, for a surface to convert
};

}  // namespace platform::sdl
