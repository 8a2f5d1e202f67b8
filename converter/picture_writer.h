// The picture writer: takes the rows the renderer drew in the pixel
// processing area, packs each one and appends it twice to the picture file
// assembled in file_buffer, then pads the picture to 720 rows and saves it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "converter/conversion_state.h"
#include "engine/dos/dos.h"
#include "engine/util/result.h"

namespace converter {

// Layout of the assembled file (offsets in bytes, numbers big-endian).
inline constexpr int k_name_length_offset = 1;
inline constexpr int k_name_offset = 2;
inline constexpr int k_name_max = 63;
inline constexpr int k_file_type_offset = 65;     // "PNTG"
inline constexpr int k_creator_offset = 69;       // "PANT"
inline constexpr int k_finder_flags_offset = 73;  // 1
inline constexpr int k_data_length_high_offset = 85;
inline constexpr int k_data_length_low_offset = 86;
inline constexpr int k_header_bytes = 128;
inline constexpr int k_picture_data_offset = 640;
inline constexpr int k_picture_rows = 720;

// The pixel processing area: screen rows 80 to 82 between black lines at 79
// and 83; picture pixels are screen columns 32 to 607.
inline constexpr int k_strip_top = 80;
inline constexpr int k_strip_left = 32;

// Called before each new text line is drawn, after the last one, and in
// squeezed sizing once more. Nothing in a preview; starts the picture when
// no line is complete yet; captures the strip while lines_done is within
// line_limit.
void capture_line(ConversionState& st);

// Draws the pixel processing area and sets up the header of a new picture.
void start_picture(ConversionState& st);

// Fills screen_row from screen row y (pixels 32 to 607, a set bit white).
void read_screen_row(ConversionState& st, int y);

// Packs screen_row into packed_row and appends it twice.
void pack_row(ConversionState& st);

// Appends packed_row, unless the picture has 720 rows already.
void append_row(ConversionState& st);

// Appends blank rows up to 720.
void pad_rows(ConversionState& st);

// Creates output_path through DOS (it must not exist) and writes the
// assembled file; on a failure no file is left.
util::Result<void, dos::Error> save_picture(ConversionState& st);

// The assembled file: bytes 0 to write_pos - 1 of file_buffer.
std::span<const uint8_t> picture_bytes(const ConversionState& st);

// The packing of one screen row: runs of 3 to 72 equal bytes and literal
// groups of up to 72, each byte complemented so that a set bit is black.
// Returns the packed length (2 to 73).
int pack_screen_row(std::span<const uint8_t, k_screen_row_bytes> row,
                    std::span<uint8_t, k_packed_row_max> packed);

}  // namespace converter
