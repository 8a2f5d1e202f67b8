/*
 * Turns the active view record and its bitmap into screen lines in video memory. draw_view reads
 * the record, picks the bitmap of the orientation shown and passes both on as a Frame to the
 * routine for the mode. The copying modes write each line inside draw_frame's callback, while the
 * double-wide modes only collect line jobs there and widen them in one kernel call afterwards.
 */
#include "engine/display/draw.h"

#include <array>

#include "engine/display/kernels.h"
#include "engine/display/smart.h"

namespace engine {

namespace {

using namespace layout;

// Double-wide line rule: 40 row bytes from left_offset (wrapping), each
// widened to two screen bytes through a 16-entry table, no margins.
void draw_wide(const Frame& frame, const uint8_t* table) {
  const ViewState& v = frame.view;
  std::array<kernels::LineJob, k_screen_lines> jobs;
  int count = 0;
  const uint8_t* const bitmap = frame.bitmap;
  const int row_bytes = v.row_bytes;
  draw_frame(frame, 1, [&](int, int k, uint8_t* line) {
    // Widening reads a single row, so the rows above and below stay null. Blank lines past the
    // last row get no job, as draw_frame clears them itself; count may thus end below
    // k_screen_lines.
    jobs[count++] = {nullptr, bitmap + (k - 1) * row_bytes, nullptr, line, 0};
  });
  kernels::widen_lines(table, kernels::make_window(v.row_bytes, v.left_offset, k_wide_window_bytes),
                       std::span<const kernels::LineJob>(jobs.data(), count));
}

// Normal and half-vertical line rule: margin, window, margin.
void draw_copy(const Frame& frame, int row_step) {
  const int margin = margin_bytes(frame.view);
  const uint8_t* const bitmap = frame.bitmap;
  const int row_bytes = frame.view.row_bytes;
  const kernels::Window window =
      kernels::make_window(row_bytes, frame.view.left_offset, frame.view.window_bytes);
  draw_frame(frame, row_step, [=](int, int k, uint8_t* line) {
    const uint8_t* row = bitmap + (k - 1) * row_bytes;
    clear_margins(line, margin);
    copy_short<platform::k_line_bytes>(line + margin, row + window.left, window.first);
    // The part that wrapped: with 72-byte rows, a 72-byte window and left_offset 70, two bytes
    // come from the row's end and 70 from its start.
    copy_short<platform::k_line_bytes>(line + margin + window.first, row, window.second);
  });
}

bool is_known_mode(uint8_t mode) {
  switch (mode) {
    case k_mode_normal:
    case k_mode_enhanced_wide:
    case k_mode_half_vertical:
    case k_mode_smart:
    case k_mode_original_wide:
    case k_mode_colour:
      return true;
    default:
      return false;
  }
}

}  // namespace

int margin_bytes(const ViewState& view) {
  // Rounded down to an even number of bytes: a 72-byte row gives 2 * (8 / 4) = 4 on each side.
  return view.row_bytes < platform::k_line_bytes
             ? 2 * ((platform::k_line_bytes - view.row_bytes) / 4)
             : 0;
}

void draw_normal(const Frame& frame) {
  draw_copy(frame, 1);
}

void draw_half_vertical(const Frame& frame) {
  // Skips every second row: from top_row 1 the lines show rows 1, 3, 5 and so on.
  draw_copy(frame, 2);
}

void draw_original_wide(const Frame& frame, const Buffer& bitmap_buffer) {
  draw_wide(frame, bitmap_buffer.data() + k_bit_double_table);
}

void draw_enhanced_wide(const Frame& frame, const Buffer& bitmap_buffer) {
  draw_wide(frame, bitmap_buffer.data() + k_pair_double_table);
}

void draw_view(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  // Stored back into the record, before it is read into the frame, so that later key commands also
  // start from normal mode.
  if (!is_known_mode(bb[k_view + k_field_mode])) bb[k_view + k_field_mode] = k_mode_normal;
  const Frame frame{read_view(bb, k_view), context.active_bitmap(), context.video.data()};
  switch (frame.view.mode) {
    case k_mode_enhanced_wide:
      return draw_enhanced_wide(frame, bb);
    case k_mode_half_vertical:
      return draw_half_vertical(frame);
    case k_mode_smart:
      return draw_smart(frame, bb);
    case k_mode_original_wide:
      return draw_original_wide(frame, bb);
    case k_mode_colour:
      return draw_colour(frame, bb);
    default:
      return draw_normal(frame);
  }
}

}  // namespace engine
