// The two modes that make each screen line from three neighbouring rows:
// Smart (a vote of the rows above, at and below the line's row, on the
// two-colour screen) and colorization (a colour from the number of lit
// pixels in each 2 x 3 block, on the four-colour screen). Both use the
// frame and window rule of the other modes with row step 2.
//
// The row above row 1 does not exist; at top_row 1 the engine uses a copy
// of row 1 in its place, so the first line shows the picture's own edge
// rather than a made-up dark or lit border. (The row below the last row is
// never reached, since top_row is odd and the row count even; should it be,
// the last row stands in for it the same way.)
#pragma once

#include "engine/display/draw.h"

namespace engine {

// Both set mask_pair from mask_table[level] and line_scratch to the number
// of the last screen line drawn from a row.
void draw_smart(const Frame& frame, Buffer& bitmap_buffer);
void draw_colour(const Frame& frame, Buffer& bitmap_buffer);

}  // namespace engine
