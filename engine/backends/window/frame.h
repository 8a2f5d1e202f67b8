// The picture the window shows, built from the emulated state alone: the
// screen at its native resolution in the snapshot colours, the text cursor
// drawn over it, and where that picture goes in a window of any shape.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/platform/video.h"

namespace platform::sdl {

// 0xAARRGGBB pixels, rows top first: 640 x 200 for the text and the
// two-colour screen, 320 x 200 for the four-colour screen.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// The screen as the monitor shows it; cursor_on is the blink phase. Only the
// text screen shows the cursor, as on the adapter.
Frame build_frame(const Video& video, bool cursor_on);

// The 8 x 8 text cell under the cursor, as shown with the cursor on or off;
// drawn over a frame built without the cursor, it makes the cursor blink
// without building the whole frame again.
struct CellPatch {
  int x = 0, y = 0;  // top left pixel in the frame
  std::array<uint32_t, 64> argb{};
};
CellPatch cursor_patch(const Video& video, const Frame& base, bool cursor_on);

// Whether the cursor is drawn at all (text screen, shown), so that its blink
// matters to the picture.
bool cursor_blinks(const Video& video);

// The 4:3 picture in a window of width x height pixels: as large as fits,
// centred, the rest black bars.
struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};
PictureRect picture_rect(int width, int height);

// The window size for --scale=N: N times 640 x 480.
inline constexpr int k_base_width = 640;
inline constexpr int k_base_height = 480;

// The largest whole scale whose window fits in the usable desktop area
// (at least 1).
int default_scale(int usable_width, int usable_height);

}  // namespace platform::sdl
