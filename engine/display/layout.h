// The byte layout of the engine's two buffers. Callers and the engine share
// these bytes (the viewer's dump reads them too), so every offset is named
// here and nowhere else. Multi-byte values are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/display/engine.h"

namespace engine::layout {

// Control block, written by the caller before each call.
inline constexpr std::size_t k_request = 0;
inline constexpr std::size_t k_status = 1;
inline constexpr std::size_t k_file_length = 2;  // 16-bit
inline constexpr std::size_t k_key_kind = 4;
inline constexpr std::size_t k_key_value = 5;
inline constexpr std::size_t k_screen_kind = 6;

// Request codes and status values.
inline constexpr uint8_t k_request_first_load = 0;
inline constexpr uint8_t k_request_command = 1;
inline constexpr uint8_t k_request_load = 2;
inline constexpr uint8_t k_status_done = 0;
inline constexpr uint8_t k_status_not_a_command = 1;
inline constexpr uint8_t k_key_kind_extended = 0;
inline constexpr uint8_t k_screen_two_colour = 255;
inline constexpr uint8_t k_screen_four_colour = 241;

// View-state records, 16 bytes each.
inline constexpr std::size_t k_view = 256;
inline constexpr std::size_t k_portrait_view = 272;
inline constexpr std::size_t k_landscape_view = 288;
inline constexpr std::size_t k_view_record_bytes = 16;

// Field offsets inside a view-state record.
inline constexpr std::size_t k_field_rows = 0;           // 16-bit
inline constexpr std::size_t k_field_top_row = 2;        // 16-bit signed
inline constexpr std::size_t k_field_row_bytes = 4;      // 16-bit
inline constexpr std::size_t k_field_left_offset = 6;    // 16-bit signed
inline constexpr std::size_t k_field_mode = 8;           // 8-bit
inline constexpr std::size_t k_field_level = 9;          // 8-bit
inline constexpr std::size_t k_field_line_scratch = 10;  // 8-bit
inline constexpr std::size_t k_field_flips = 11;         // 8-bit
inline constexpr std::size_t k_field_window_bytes = 12;  // 16-bit
inline constexpr std::size_t k_field_reserved = 14;      // 16-bit

// Contrast masks of the Smart and colorization modes.
inline constexpr std::size_t k_mask_pair = 304;   // 4 bytes: even line, odd line
inline constexpr std::size_t k_mask_table = 308;  // 5 levels of 4 bytes
inline constexpr std::size_t k_mask_bytes = 4;
inline constexpr int k_levels = 5;

// Flags and working bytes.
inline constexpr std::size_t k_pair_double_table = 336;  // 16 bytes
inline constexpr std::size_t k_unpack_state = 352;
inline constexpr std::size_t k_smoothed = 353;
inline constexpr std::size_t k_landscape_shown = 354;
inline constexpr std::size_t k_landscape_built = 355;
inline constexpr std::size_t k_data_end = 356;  // 16-bit
inline constexpr std::size_t k_rebuild_shown = 358;

// Lookup tables, built by the first load of a run.
inline constexpr std::size_t k_bit_double_table = 368;     // 16 bytes
inline constexpr std::size_t k_pair_count_nibble = 384;    // 16 bytes
inline constexpr std::size_t k_colour_high = 400;          // 8 bytes
inline constexpr std::size_t k_colour_low = 408;           // 8 bytes
inline constexpr std::size_t k_bit_reverse_table = 512;    // 256 bytes
inline constexpr std::size_t k_smooth_left_table = 1024;   // 256 bytes
inline constexpr std::size_t k_smooth_right_table = 1280;  // 256 bytes
inline constexpr std::size_t k_pair_count_table = 1536;    // 256 16-bit entries

// The tables that the landscape build copies into the file buffer.
inline constexpr std::size_t k_copied_tables_begin = 512;
inline constexpr std::size_t k_copied_tables_end = 2048;

// The portrait bitmap in the bitmap buffer; the landscape bitmap at the same
// offset of the file buffer.
inline constexpr std::size_t k_bitmap = 2048;
inline constexpr std::size_t k_bitmap_bytes = 51840;

// Unpacker states.
inline constexpr uint8_t k_unpack_header = 1;
inline constexpr uint8_t k_unpack_literal = 2;
inline constexpr uint8_t k_unpack_repeat = 3;

// Picture geometry.
inline constexpr int k_portrait_rows = 720;
inline constexpr int k_portrait_row_bytes = 72;
inline constexpr int k_portrait_window_bytes = 72;
inline constexpr int k_landscape_rows = 576;
inline constexpr int k_landscape_row_bytes = 90;
inline constexpr int k_landscape_window_bytes = 80;
inline constexpr int k_wide_window_bytes = 40;  // row bytes per line in the double-wide modes
inline constexpr int k_screen_lines = 200;

// Display modes (the mode field).
inline constexpr uint8_t k_mode_normal = 0;
inline constexpr uint8_t k_mode_enhanced_wide = 1;
inline constexpr uint8_t k_mode_half_vertical = 2;
inline constexpr uint8_t k_mode_smart = 3;
inline constexpr uint8_t k_mode_original_wide = 5;
inline constexpr uint8_t k_mode_colour = 6;

// Bits of the flips field.
inline constexpr uint8_t k_flip_top_bottom = 0x01;
inline constexpr uint8_t k_flip_left_right = 0x10;

inline uint16_t read_u16(const Buffer& buffer, std::size_t offset) {
  return static_cast<uint16_t>(buffer[offset] | (buffer[offset + 1] << 8));
}

inline void write_u16(Buffer& buffer, std::size_t offset, uint16_t value) {
  buffer[offset] = static_cast<uint8_t>(value & 0xFF);
  buffer[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace engine::layout
