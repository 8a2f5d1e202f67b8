// Drawing the active view into video memory: the frame shared by all six
// modes (which row goes to which screen line, blank lines past the last
// row), the window rule (margins, window, wrap-around) and the four modes
// that copy row bytes without combining rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/display/context.h"
#include "engine/display/short_copy.h"
#include "engine/display/view_state.h"

namespace engine {

// One drawing: the active view and its bitmap.
struct Frame {
  ViewState view;
  const uint8_t* bitmap;  // row 1 of the active bitmap
  uint8_t* video;         // 16,384 bytes of video memory

  const uint8_t* row(int k) const { return bitmap + (k - 1) * view.row_bytes; }
};

// Zero bytes on each side of the window: 4 for the portrait, 0 for the
// landscape view.
int margin_bytes(const ViewState& view);

// The margin of the portrait, whose rows are narrower than a screen line.
inline constexpr int k_portrait_margin_bytes =
    (platform::k_line_bytes - layout::k_portrait_row_bytes) / 2;

// Clears the margins on both sides of a line's window (every line is the
// margin, the window and the margin again: 80 bytes).
inline void clear_margins(uint8_t* line, int margin) {
  if (margin == k_portrait_margin_bytes) {  // as fixed-size stores
    std::memset(line, 0, k_portrait_margin_bytes);
    std::memset(line + platform::k_line_bytes - k_portrait_margin_bytes, 0,
                k_portrait_margin_bytes);
  } else if (margin > 0) {
    std::memset(line, 0, margin);
    std::memset(line + platform::k_line_bytes - margin, 0, margin);
  }
}

// Copies count (at most Max) bytes of a row from byte `from` on; when the
// row ends first the rest comes from its beginning, as if the row were a
// cylinder.
template <std::size_t Max = platform::k_line_bytes>
inline void copy_wrapped(const uint8_t* row, int row_bytes, int from, int count, uint8_t* out) {
  const int first = std::min(count, row_bytes - from);
  copy_short<Max>(out, row + from, first);
  copy_short<Max>(out + first, row, count - first);
}

// Runs the frame with row step 1 or 2: line_rule(y, k, line) draws screen
// line y from row k into the 80 bytes at line; lines past the last row are
// dark. Line 0 is always drawn from top_row.
template <class LineRule>
void draw_frame(const Frame& frame, int row_step, LineRule&& line_rule) {
  // Locals, since every byte written to video memory might otherwise be
  // taken to change the frame.
  const int top_row = frame.view.top_row;
  const int rows = frame.view.rows;
  uint8_t* const video = frame.video;
  for (int y = 0; y < layout::k_screen_lines; ++y) {
    const int k = top_row + row_step * y;
    if (y > 0 && k > rows) {
      // k only grows: every line from here on is blank.
      for (; y < layout::k_screen_lines; ++y)
        std::fill_n(video + platform::line_offset(y), platform::k_line_bytes, uint8_t{0});
      return;
    }
    line_rule(y, k, video + platform::line_offset(y));
  }
}

void draw_normal(const Frame& frame);
void draw_half_vertical(const Frame& frame);
void draw_original_wide(const Frame& frame, const Buffer& bitmap_buffer);
void draw_enhanced_wide(const Frame& frame, const Buffer& bitmap_buffer);

// Draws the active view by its mode; an unknown mode becomes normal.
void draw_view(Context& context);

}  // namespace engine
