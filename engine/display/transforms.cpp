#include "engine/display/transforms.h"

#include <algorithm>
#include <cstring>

#include "engine/display/turn.h"
#include "engine/display/view_state.h"

namespace engine {

namespace {

using namespace layout;

// The smoothing tables as bit operations on 8 bytes at once: a pair with
// exactly one lit pixel becomes left-lit (10) or right-lit (01).
uint64_t smooth_word(uint64_t w, bool left_lit) {
  const uint64_t one = (w ^ (w >> 1)) & 0x5555555555555555ull;  // low bit of each such pair
  return (w & ~(one | one << 1)) | (left_lit ? one << 1 : one);
}

}  // namespace

void smooth_rows_by_table(uint8_t* bitmap, int rows, int row_bytes, const Buffer& bb) {
  const uint8_t* left = bb.data() + k_smooth_left_table;
  const uint8_t* right = bb.data() + k_smooth_right_table;
  for (int r = 0; r < rows; ++r) {
    // r counts from 0, so an even r is one of the rows 1, 3, 5, ...
    const uint8_t* table = r % 2 == 0 ? left : right;
    uint8_t* row = bitmap + r * row_bytes;
    for (int j = 0; j < row_bytes; ++j) row[j] = table[row[j]];
  }
}

void smooth_rows(uint8_t* bitmap, int rows, int row_bytes) {
  for (int r = 0; r < rows; ++r) {
    const bool left_lit = r % 2 == 0;
    uint8_t* row = bitmap + r * row_bytes;
    int j = 0;
    for (; j + 8 <= row_bytes; j += 8) {
      uint64_t w;
      std::memcpy(&w, row + j, 8);
      w = smooth_word(w, left_lit);
      std::memcpy(row + j, &w, 8);
    }
    for (; j < row_bytes; ++j) row[j] = static_cast<uint8_t>(smooth_word(row[j], left_lit));
  }
}

namespace {

// The landscape view's flips for a portrait that carries portrait_flips
// when the landscape view is first built: the quarter turn carries a mirror
// into a flip and a flip into a mirror.
uint8_t turned_flips(uint8_t portrait_flips) {
  uint8_t flips = 0;
  if (portrait_flips & k_flip_left_right) flips |= k_flip_top_bottom;
  if (portrait_flips & k_flip_top_bottom) flips |= k_flip_left_right;
  return flips;
}

void swap_in_view(Buffer& bb, std::size_t keep, std::size_t load) {
  std::memcpy(bb.data() + keep, bb.data() + k_view, k_view_record_bytes);
  std::memcpy(bb.data() + k_view, bb.data() + load, k_view_record_bytes);
}

}  // namespace

void flip_rows(uint8_t* bitmap, int rows, int row_bytes) {
  for (int i = 1; i <= rows / 2; ++i) {
    uint8_t* upper = bitmap + (i - 1) * row_bytes;
    uint8_t* lower = bitmap + (rows - i) * row_bytes;
    std::swap_ranges(upper, upper + row_bytes, lower);
  }
}

void mirror_rows(uint8_t* bitmap, int rows, int row_bytes, const Buffer& bb) {
  const uint8_t* reverse = bb.data() + k_bit_reverse_table;
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = bitmap + r * row_bytes;
    for (int j = 0; j < row_bytes / 2; ++j) {
      const uint8_t left = row[j];
      row[j] = reverse[row[row_bytes - 1 - j]];
      row[row_bytes - 1 - j] = reverse[left];
    }
  }
}

void build_landscape(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  std::memcpy(context.file_buffer.data() + k_copied_tables_begin, bb.data() + k_copied_tables_begin,
              k_copied_tables_end - k_copied_tables_begin);

  const ViewState portrait = read_view(bb, k_view);
  ViewState landscape = read_view(bb, k_landscape_view);
  landscape.rows = static_cast<uint16_t>(8 * portrait.row_bytes);
  landscape.row_bytes = static_cast<uint16_t>((portrait.rows + 7) / 8);
  landscape.window_bytes = std::min<uint16_t>(landscape.row_bytes, platform::k_line_bytes);
  write_view(bb, k_landscape_view, landscape);

  // Landscape pixel (R, X) is portrait pixel (column 575 - R, row X).
  turn_counterclockwise(context.portrait_bitmap(), portrait.rows, portrait.row_bytes,
                        context.landscape_bitmap());
}

void smooth_picture(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  const ViewState portrait = read_view(bb, context.landscape_shown() ? k_portrait_view : k_view);
  smooth_rows(context.portrait_bitmap(), portrait.rows, portrait.row_bytes);
}

void rebuild_landscape(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  bb[k_rebuild_shown] = bb[k_landscape_shown];
  if (bb[k_landscape_shown] == 1)
    swap_in_view(bb, k_landscape_view, k_portrait_view);
  else
    std::memcpy(bb.data() + k_portrait_view, bb.data() + k_view, k_view_record_bytes);
  bb[k_landscape_shown] = 0;

  const ViewState portrait = read_view(bb, k_view);
  const uint8_t p = portrait.flips;
  const uint8_t q = bb[k_landscape_view + k_field_flips];
  const bool mirror = ((p & k_flip_left_right) != 0) != ((q & k_flip_top_bottom) != 0);
  const bool flip = ((p & k_flip_top_bottom) != 0) != ((q & k_flip_left_right) != 0);
  uint8_t* bitmap = context.portrait_bitmap();
  if (mirror) mirror_rows(bitmap, portrait.rows, portrait.row_bytes, bb);
  if (flip) flip_rows(bitmap, portrait.rows, portrait.row_bytes);
  build_landscape(context);
  if (flip) flip_rows(bitmap, portrait.rows, portrait.row_bytes);
  if (mirror) mirror_rows(bitmap, portrait.rows, portrait.row_bytes, bb);

  if (bb[k_rebuild_shown] == 1)
    std::memcpy(bb.data() + k_view, bb.data() + k_landscape_view, k_view_record_bytes);
  bb[k_landscape_shown] = bb[k_rebuild_shown];
}

void command_flip(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  ViewState v = read_view(bb, k_view);
  // The view covers the rows from top_row to top_row + shown_rows.
  const int shown_rows = is_half_mode(v.mode) ? 2 * k_screen_lines - 1 : k_screen_lines - 1;
  if (v.top_row > v.rows - shown_rows)
    v.top_row = 1;  // the view reached past the last row
  else
    v.top_row = static_cast<int16_t>(2 * ((v.rows + 1) / 2) + 1 - v.top_row - shown_rows);
  flip_rows(context.active_bitmap(), v.rows, v.row_bytes);
  v.flips ^= k_flip_top_bottom;
  write_view(bb, k_view, v);
}

void command_mirror(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  ViewState v = read_view(bb, k_view);
  const int shown_bytes = is_wide_mode(v.mode) ? k_wide_window_bytes : v.window_bytes;
  int left = 2 * (v.row_bytes / 2) - v.left_offset - shown_bytes;
  if (left < 0) left += v.row_bytes;
  v.left_offset = static_cast<int16_t>(left);
  mirror_rows(context.active_bitmap(), v.rows, v.row_bytes, bb);
  v.flips ^= k_flip_left_right;
  write_view(bb, k_view, v);
}

void command_landscape(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  if (bb[k_landscape_built] == 0) {
    // The landscape view starts as the load left it: left_offset 0, normal
    // mode, level 0.
    write_view(bb, k_landscape_view, ViewState{});
    build_landscape(context);
    bb[k_landscape_built] = 1;
    ViewState landscape = read_view(bb, k_landscape_view);
    const int even_rows = (landscape.rows + 1) / 2 * 2;
    landscape.top_row =
        static_cast<int16_t>(even_rows > k_screen_lines ? even_rows - k_screen_lines + 1 : 1);
    // The landscape bitmap was turned from the portrait as it is now, so
    // its flips say which of the portrait's flips it carries, turned. A
    // rebuild after smoothing then brings the landscape view back exactly
    // as it was shown, not in the orientation of the unflipped portrait.
    landscape.flips = turned_flips(bb[k_view + k_field_flips]);
    write_view(bb, k_landscape_view, landscape);
  }
  if (bb[k_landscape_shown] == 0) {
    swap_in_view(bb, k_portrait_view, k_landscape_view);
    bb[k_landscape_shown] = 1;
  } else {
    swap_in_view(bb, k_landscape_view, k_portrait_view);
    bb[k_landscape_shown] = 0;
  }
}

void command_smooth(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  if (bb[k_smoothed] == 1) return;
  smooth_picture(context);
  bb[k_smoothed] = 1;
  if (bb[k_landscape_built] == 1) rebuild_landscape(context);
}

}  // namespace engine
