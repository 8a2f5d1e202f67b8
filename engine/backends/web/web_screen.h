// What the page shows of the emulated screen: the picture (the snapshot's
// renderer, as RGBA for a canvas) and the cursor, and whether either has
// changed since it was last shown.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/platform/video.h"

namespace platform::web {

struct CanvasImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
CanvasImage render_canvas(const Video& video);

// The text cursor as the page draws it over the picture: a cell in pixels,
// its lit scan lines (bit 0 the top line) and its colour.
struct CursorShape {
  bool shown = false;
  int x = 0;
  int y = 0;
  uint8_t lines = 0;
  uint32_t rgb = 0;
  bool operator==(const CursorShape&) const = default;
};
CursorShape cursor_shape(const Video& video);

class ShownScreen {
 public:
  bool differs(const Video& video) const;
  void remember(const Video& video);

 private:
  bool valid_ = false;
  uint64_t generation_ = 0;
  ScreenMode mode_ = ScreenMode::text;
  int background_ = 0;
  int palette_ = 0;
  CursorShape cursor_;
  std::array<uint8_t, k_video_bytes> memory_{};
};

}  // namespace platform::web
