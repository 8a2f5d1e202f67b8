/*
 * Turns the emulated screen into opaque 32-bit pixels and works out where they go in a window.
 * build_frame renders and packs the whole screen, then lays the cell from cursor_patch over it. A
 * caller can instead keep a frame without the cursor and ask cursor_patch for that one cell in
 * either blink phase. The window geometry below uses no screen state.
 */
#include "engine/backends/window/frame.h"

#include <algorithm>

#include "engine/platform/cga_palette.h"
#include "engine/platform/snapshot.h"

namespace platform::sdl {
namespace {

constexpr uint32_t argb(Rgb c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// The cursor takes the foreground colour of the character under it.
uint32_t cursor_colour(const Video& video) {
  return argb(cga_rgb(video.attribute_at(video.cursor_row(), video.cursor_column()) & 15));
}

}  // namespace

Frame build_frame(const Video& video, bool cursor_on) {
  const format::Image image = render_screen(video);
  Frame frame{image.width, image.height, std::vector<uint32_t>(image.width * image.height)};
  for (std::size_t i = 0; i < frame.argb.size(); ++i) {
    frame.argb[i] =
        argb(Rgb{image.samples[3 * i], image.samples[3 * i + 1], image.samples[3 * i + 2]});
  }
  if (cursor_on && cursor_blinks(video)) {
    const CellPatch patch = cursor_patch(video, frame, true);
    for (int line = 0; line < 8; ++line) {
      std::copy_n(&patch.argb[8 * line], 8, &frame.argb[(patch.y + line) * frame.width + patch.x]);
    }
  }
  return frame;
}

CellPatch cursor_patch(const Video& video, const Frame& base, bool cursor_on) {
  CellPatch patch;
  // Cursor rows and columns count from 1, so row 25, column 80 starts at x = 632, y = 192.
  patch.x = 8 * (video.cursor_column() - 1);
  patch.y = 8 * (video.cursor_row() - 1);
  if (base.width < patch.x + 8 || base.height < patch.y + 8) return patch;
  const uint8_t lines = cursor_line_mask(video.cursor_first_line(), video.cursor_last_line());
  const uint32_t colour = cursor_colour(video);
  for (int line = 0; line < 8; ++line) {
    uint32_t* out = &patch.argb[8 * line];
    // Bit 0 stands for the top line of the cell; lines outside the mask keep the character's
    // pixels.
    if (cursor_on && (lines & (1 << line))) {
      std::fill(out, out + 8, colour);
    } else {
      std::copy_n(&base.argb[(patch.y + line) * base.width + patch.x], 8, out);
    }
  }
  return patch;
}

bool cursor_blinks(const Video& video) {
  return video.mode() == ScreenMode::text && video.cursor_visible();
}

PictureRect picture_rect(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  PictureRect rect;
  // Cross-multiplied in 64 bits, so nothing overflows or is rounded before the shape is decided. A
  // 1000 x 500 window compares 3000 with 2000 and gets height 500, width 2001 / 3 = 667 and x =
  // 166.
  if (int64_t{width} * 3 > int64_t{height} * 4) {  // wider than 4:3: bars left and right
    rect.height = height;
    rect.width = static_cast<int>((int64_t{height} * 4 + 1) / 3);
  } else {
    rect.width = width;
    rect.height = static_cast<int>((int64_t{width} * 3 + 2) / 4);
  }
  rect.width = std::min(rect.width, width);
  rect.height = std::min(rect.height, height);
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

int default_scale(int usable_width, int usable_height) {
  int scale = 1;
  while (k_base_width * (scale + 1) <= usable_width && k_base_height * (scale + 1) <= usable_height)
    ++scale;
  return scale;
}

}  // namespace platform::sdl
