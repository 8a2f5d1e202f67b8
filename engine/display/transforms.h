// The transforms that change the bitmaps themselves: flipping top-to-bottom,
// mirroring left-to-right, the landscape view turned a quarter turn
// counterclockwise, and smoothing; and the four commands built on them.
#pragma once

#include <cstdint>

#include "engine/display/context.h"

namespace engine {

// Exchanges rows i and rows + 1 - i of a bitmap, for i up to rows / 2.
void flip_rows(uint8_t* bitmap, int rows, int row_bytes);

// Reverses the bytes of every row, and the bits of every byte through
// bit_reverse_table.
void mirror_rows(uint8_t* bitmap, int rows, int row_bytes, const Buffer& bitmap_buffer);

// Smoothing of rows 1 to rows: in rows 1, 3, 5, ... a pixel pair with one
// lit pixel becomes left-lit, in rows 2, 4, 6, ... right-lit. By table looks
// each byte up in the smoothing tables of the bitmap buffer; the other works
// on 8 bytes at once and makes the same bytes as the tables build_tables
// writes.
void smooth_rows_by_table(uint8_t* bitmap, int rows, int row_bytes, const Buffer& bitmap_buffer);
void smooth_rows(uint8_t* bitmap, int rows, int row_bytes);

// Makes the landscape bitmap in the file buffer from the portrait (read
// through the active view, which is the portrait's whenever this runs),
// copies the tables at 512 to 2047 there, and sets the landscape view's
// sizes.
void build_landscape(Context& context);

// Smooths the portrait bitmap: in rows 1, 3, 5, ... a pixel pair with one
// lit pixel becomes left-lit, in rows 2, 4, 6, ... right-lit.
void smooth_picture(Context& context);

// Builds the landscape bitmap again from the smoothed portrait, in the
// orientation its flips record; the portrait comes back unchanged.
void rebuild_landscape(Context& context);

// The commands "I", "M", "L" and "Z" (state change only; the caller draws).
void command_flip(Context& context);
void command_mirror(Context& context);
void command_landscape(Context& context);
void command_smooth(Context& context);

}  // namespace engine
