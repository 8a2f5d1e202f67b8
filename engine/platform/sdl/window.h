// The window that shows the screen: a resizable window whose 4:3 picture is
// the frame scaled with nearest-neighbour sampling, black bars around it,
// with a full-screen mode.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/sdl/frame.h"
#include "engine/util/result.h"

namespace platform::sdl {

class Window {
 public:
  // Opens the window at `scale` times 640 x 480 (0: the largest that fits
  // the desktop). SDL's video subsystem must be running.
  static util::Result<std::unique_ptr<Window>, std::string> open(const std::string& title,
                                                                 int scale);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The picture is kept between presents: a whole frame replaces it, a
  // patch changes one cell of it.
  void upload(const Frame& frame);
  void upload(const CellPatch& patch);
  // Draws the picture into the whole window, with bars, and shows it.
  void show();

  void toggle_fullscreen();

  uint32_t id() const { return SDL_GetWindowID(window_); }

  // One refresh of the display the window is on.
  uint32_t refresh_ms() const;

 private:
  Window() = default;
  bool ensure_texture(int width, int height);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
};

}  // namespace platform::sdl
