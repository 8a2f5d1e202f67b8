// The printer-art reader: cuts the file into segments, 128-byte block by
// block, by its carriage returns and line feeds, with the end-of-file mark
// rules of old text editors and carriage returns and line feeds that have
// the high bit set. The measuring and the drawing pass read through it.
#pragma once

#include "converter/art_stream.h"
#include "converter/conversion_state.h"
#include "engine/util/result.h"

namespace converter {

inline constexpr uint8_t k_eof_mark = 26;
inline constexpr uint8_t k_tab = 9;
inline constexpr uint8_t k_blank = 32;
inline constexpr uint8_t k_high_lf = 138;  // a line feed with the high bit set
inline constexpr int k_tab_width = 8;

// Opens the printer-art file for a pass and resets the reader (blocks_read
// 0): input_bytes when they are set, else input_path through DOS.
util::Result<void, InputError> open_input(ConversionState& st);
void close_input(ConversionState& st);

// The next segment into line_text and its ending into line_end: 10 (a line
// feed: the next segment starts a new line), 26 (the end of the data,
// line_text is then empty) or the byte that followed a carriage return (the
// next segment is drawn over the same line). A failed read ends the data
// and sets reader.failed.
void read_segment(ConversionState& st);

// Reads the next block into block_text and prepares it; sets line_end to 26
// when there is none.
void next_block(ConversionState& st);

// Expands the tabs of line_text to blanks, tab stops every 8 columns.
void expand_tabs(ConversionState& st);

// Makes the segment just read ready to draw: its tabs expanded, and, when a
// charset is read, decoded into line_columns as far as a line of the screen
// shows it. Returns its width in columns, or, when a charset is read and
// the segment goes on past the screen, the columns decoded.
int prepare_segment(ConversionState& st);

// The width of the segment just read in columns, for the measuring pass:
// in a charset counted, not decoded.
int segment_width(ConversionState& st);

}  // namespace converter
