// The colour graphics adapter's memory as the programs and the display
// engine address it: 16 KB, graphics lines in two interleaved banks, text
// cells as character and attribute bytes. Only constants, so that the
// display engine can draw into a buffer of this layout without the
// emulated adapter itself.
#pragma once

namespace platform {

inline constexpr int k_video_bytes = 16384;
inline constexpr int k_text_rows = 25;
inline constexpr int k_text_columns = 80;
inline constexpr int k_graphics_width = 640;  // two-colour pixels across
inline constexpr int k_graphics_height = 200;
inline constexpr int k_four_colour_width = 320;
inline constexpr int k_line_bytes = 80;

// Byte offset of graphics line y (0 to 199): even lines in the first 8 KB
// bank, odd lines in the second.
constexpr int line_offset(int y) {
  return (y & 1) * 8192 + k_line_bytes * (y >> 1);
}

// Byte offset of the character byte of text cell (row, column), both from 1.
constexpr int text_cell_offset(int row, int column) {
  return 2 * (k_text_columns * (row - 1) + column - 1);
}

}  // namespace platform
