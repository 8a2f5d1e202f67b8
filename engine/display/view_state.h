// The 16-byte view-state record of one orientation, as a value: read from
// and written to its place in the bitmap buffer field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/display/engine.h"
#include "engine/display/layout.h"

namespace engine {

struct ViewState {
  uint16_t rows = 0;
  int16_t top_row = 1;
  uint16_t row_bytes = 0;
  int16_t left_offset = 0;
  uint8_t mode = 0;
  uint8_t level = 0;
  uint8_t line_scratch = 0;
  uint8_t flips = 0;
  uint16_t window_bytes = 0;
  uint16_t reserved = 0;

  bool operator==(const ViewState&) const = default;
};

// Modes that draw every second row (400 rows on 200 lines).
inline bool is_half_mode(uint8_t mode) {
  return mode == layout::k_mode_half_vertical || mode == layout::k_mode_smart ||
         mode == layout::k_mode_colour;
}

// Modes that show 40 row bytes per line, each pixel twice as wide.
inline bool is_wide_mode(uint8_t mode) {
  return mode == layout::k_mode_enhanced_wide || mode == layout::k_mode_original_wide;
}

inline ViewState read_view(const Buffer& buffer, std::size_t offset) {
  using namespace layout;
  ViewState v;
  v.rows = read_u16(buffer, offset + k_field_rows);
  v.top_row = static_cast<int16_t>(read_u16(buffer, offset + k_field_top_row));
  v.row_bytes = read_u16(buffer, offset + k_field_row_bytes);
  v.left_offset = static_cast<int16_t>(read_u16(buffer, offset + k_field_left_offset));
  v.mode = buffer[offset + k_field_mode];
  v.level = buffer[offset + k_field_level];
  v.line_scratch = buffer[offset + k_field_line_scratch];
  v.flips = buffer[offset + k_field_flips];
  v.window_bytes = read_u16(buffer, offset + k_field_window_bytes);
  v.reserved = read_u16(buffer, offset + k_field_reserved);
  return v;
}

inline void write_view(Buffer& buffer, std::size_t offset, const ViewState& v) {
  using namespace layout;
  write_u16(buffer, offset + k_field_rows, v.rows);
  write_u16(buffer, offset + k_field_top_row, static_cast<uint16_t>(v.top_row));
  write_u16(buffer, offset + k_field_row_bytes, v.row_bytes);
  write_u16(buffer, offset + k_field_left_offset, static_cast<uint16_t>(v.left_offset));
  buffer[offset + k_field_mode] = v.mode;
  buffer[offset + k_field_level] = v.level;
  buffer[offset + k_field_line_scratch] = v.line_scratch;
  buffer[offset + k_field_flips] = v.flips;
  write_u16(buffer, offset + k_field_window_bytes, v.window_bytes);
  write_u16(buffer, offset + k_field_reserved, v.reserved);
}

}  // namespace engine
