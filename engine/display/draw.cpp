#include "engine/display/draw.h"

#include <array>
#include <cstring>

#include "engine/display/smart.h"

namespace engine {

namespace {

using namespace layout;

// A row byte's two screen bytes in a double-wide mode, made once per
// drawing from the mode's 16-entry table: one lookup per half byte.
using WideTable = std::array<std::array<uint8_t, 2>, 256>;

WideTable make_wide_table(const Buffer& bitmap_buffer, std::size_t nibble_table) {
  WideTable wide;
  for (int b = 0; b < 256; ++b)
    wide[b] = {bitmap_buffer[nibble_table + b / 16], bitmap_buffer[nibble_table + b % 16]};
  return wide;
}

// Double-wide line rule: 40 row bytes from left_offset (wrapping), each
// widened to two screen bytes, no margins.
void draw_wide(const Frame& frame, const WideTable& wide) {
  const ViewState& v = frame.view;
  draw_frame(frame, 1, [&](int, int k, uint8_t* line) {
    std::array<uint8_t, k_wide_window_bytes> bytes;
    copy_wrapped(frame.row(k), v.row_bytes, v.left_offset, k_wide_window_bytes, bytes.data());
    for (int i = 0; i < k_wide_window_bytes; ++i)
      std::memcpy(line + 2 * i, wide[bytes[i]].data(), 2);
  });
}

// Normal and half-vertical line rule: margin, window, margin.
void draw_copy(const Frame& frame, int row_step) {
  const ViewState& v = frame.view;
  const int margin = margin_bytes(v);
  draw_frame(frame, row_step, [&](int, int k, uint8_t* line) {
    std::memset(line, 0, margin);
    copy_wrapped(frame.row(k), v.row_bytes, v.left_offset, v.window_bytes, line + margin);
    std::memset(line + margin + v.window_bytes, 0, margin);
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
  return view.row_bytes < platform::k_line_bytes
             ? 2 * ((platform::k_line_bytes - view.row_bytes) / 4)
             : 0;
}

void copy_wrapped(const uint8_t* row, int row_bytes, int from, int count, uint8_t* out) {
  const int first = std::min(count, row_bytes - from);
  std::memcpy(out, row + from, first);
  std::memcpy(out + first, row, count - first);
}

void draw_normal(const Frame& frame) {
  draw_copy(frame, 1);
}

void draw_half_vertical(const Frame& frame) {
  draw_copy(frame, 2);
}

void draw_original_wide(const Frame& frame, const Buffer& bitmap_buffer) {
  draw_wide(frame, make_wide_table(bitmap_buffer, k_bit_double_table));
}

void draw_enhanced_wide(const Frame& frame, const Buffer& bitmap_buffer) {
  draw_wide(frame, make_wide_table(bitmap_buffer, k_pair_double_table));
}

void draw_view(Context& context) {
  Buffer& bb = context.bitmap_buffer;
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
