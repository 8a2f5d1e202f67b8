// The character shape table: for every 7-bit character code, the ink a
// printed copy of the character puts on a grid of 2 cells across by 4 down.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace converter::render {

// One entry: the ink of each column, row 1 (top) in bit value 8, row 2 in 4,
// row 3 in 2, row 4 (bottom) in 1; a set bit is an inked cell.
struct Shape {
  uint8_t left_mask = 0;
  uint8_t right_mask = 0;
  bool operator==(const Shape&) const = default;
};

inline constexpr int k_shape_codes = 128;

using ShapeTable = std::array<Shape, k_shape_codes>;

// The grid data as text records, four characters to a record in character
// code order: eight digits a character, one per cell (left then right cell
// of row 1, then rows 2 to 4), 0 for ink and 1 for blank paper; digits are
// separated by commas and the characters of a record by " ,".
std::string_view shape_record(int index);
inline constexpr int k_shape_records = k_shape_codes / 4;

// The table, built from the grid records on the first call and only read
// afterwards.
const ShapeTable& shape_table();

// Builds the table now, if no call has built it yet: start-up does so
// between its "Setting Up" and "Ready" messages, before the first line is
// drawn.
void build_shape_table();

}  // namespace converter::render
