// The text-line renderer: draws one segment of printer art as black pixels
// on the white two-colour screen, a small block a character chosen by its
// shape, the sizing and the contrast level.
#pragma once

#include "converter/conversion_state.h"

namespace converter::render {

inline constexpr int k_cell_width_normal = 4;
inline constexpr int k_cell_height_normal = 3;
inline constexpr int k_cell_width_squeezed = 3;
inline constexpr int k_cell_height_squeezed = 2;
inline constexpr int k_max_contrast = 4;

// Draws line_text (line_length bytes; line_columns when a charset is read)
// at pen_y from the left margin of the
// current sizing, and moves pen_y down one text line when line_end is a line
// feed. A stop request ends the line after the character in hand and leaves
// pen_y where it was.
void render_line(ConversionState& st);

// The code a character is drawn as: "A", "V" and "Y" (after folding to 7
// bits) turn into "/" or "\" at the edges of a run of characters. prev and
// next are the unfolded neighbours, the space at the ends of the line.
int slant_code(int code, uint8_t prev, uint8_t next);

}  // namespace converter::render
