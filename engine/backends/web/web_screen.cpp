/*
 * Converts the emulated screen to RGBA pixels and a cursor description, and keeps a copy of the
 * state last shown. A caller asks differs() first, draws if it is true, then passes the same video
 * to remember(), which sets what the next differs() compares against.
 */
#include "engine/backends/web/web_screen.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/cga_palette.h"
#include "engine/platform/snapshot.h"

namespace platform::web {

CanvasImage render_canvas(const Video& video) {
  const format::Image image = render_screen(video);
  CanvasImage out{image.width, image.height,
                  std::vector<uint8_t>(std::size_t{4} * image.width * image.height)};
  for (std::size_t i = 0, n = std::size_t{1} * image.width * image.height; i < n; ++i) {
    std::copy_n(&image.samples[3 * i], 3, &out.rgba[4 * i]);
    out.rgba[4 * i + 3] = 255;
  }
  return out;
}

CursorShape cursor_shape(const Video& video) {
  CursorShape cursor;
  if (video.mode() != ScreenMode::text || !video.cursor_visible()) return cursor;
  cursor.shown = true;
  // Columns and rows count from 1 and cells are 8 pixels square: column 80 starts at x = 632.
  cursor.x = 8 * (video.cursor_column() - 1);
  cursor.y = 8 * (video.cursor_row() - 1);
  cursor.lines = cursor_line_mask(video.cursor_first_line(), video.cursor_last_line());
  // The cursor takes the foreground colour of the character under it.
  const Rgb c = cga_rgb(video.attribute_at(video.cursor_row(), video.cursor_column()) & 15);
  cursor.rgb = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  return cursor;
}

// True until the first remember(). The memory comparison comes last, so a cheaper difference
// spares it; comparing the cursor shape also catches a cursor that only moved or was hidden.
bool ShownScreen::differs(const Video& video) const {
  return !valid_ || video.generation() != generation_ || video.mode() != mode_ ||
         video.background() != background_ || video.palette() != palette_ ||
         !(cursor_shape(video) == cursor_) ||
         std::memcmp(video.memory().data(), memory_.data(), memory_.size()) != 0;
}

void ShownScreen::remember(const Video& video) {
  valid_ = true;
  generation_ = video.generation();
  mode_ = video.mode();
  background_ = video.background();
  palette_ = video.palette();
  cursor_ = cursor_shape(video);
  std::copy(video.memory().begin(), video.memory().end(), memory_.begin());
}

}  // namespace platform::web
