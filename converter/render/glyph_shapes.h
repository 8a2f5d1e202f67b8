// Shapes of decoded characters (code points) on the same 2 x 4 grid as the
// shape table. Braille patterns and the block elements have exact grids of
// their own, box-drawing characters the nearest grid, and every other
// character is drawn as its closest 7-bit character.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "converter/render/shape_table.h"

namespace converter::render {

// One column of a decoded line: the shape to draw, or blank paper that
// draws as the space does (nothing, or the solarized dot).
struct ColumnShape {
  Shape shape;
  bool blank = false;
  bool operator==(const ColumnShape&) const = default;
};

// The exact grid of a Braille pattern (U+2800 to U+28FF) or a block element
// (U+2580 to U+259F); the three shades ink 2, 4 and 6 cells.
std::optional<Shape> exact_grid(char32_t code);

// The nearest grid of a box-drawing character (U+2500 to U+257F): a light
// line is one column or row wide, a heavy or double one two.
std::optional<Shape> box_grid(char32_t code);

// The 7-bit code a character without a grid of its own is drawn as: ASCII
// as itself, letters with marks as the plain letter, typographic quotes,
// dashes and the like as their ASCII forms, the PC's graphic characters of
// codes 1 to 31 and 127 as those codes; "?" for anything else.
int ascii_fallback(char32_t code);

// Whether a character has no shape of its own and no ASCII form, and so is
// drawn as "?" (U+FFFD, the mark of bytes that are no character, too).
bool drawn_as_unknown(char32_t code);

// Whether a character is blank paper: the space, the other Unicode spaces
// and the empty Braille pattern.
bool is_blank(char32_t code);

// The columns of a decoded line, one a character. "A", "V" and "Y" turn
// into "/" or "\" at the edges of a run of characters, as in a line of
// bytes, the neighbours being decoded characters.
std::vector<ColumnShape> column_shapes(std::u32string_view text);

}  // namespace converter::render
