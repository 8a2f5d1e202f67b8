/*
 * Turns the text screen into a grid of Unicode cells and works out where text and graphics screens
 * go in the terminal. render_text_screen passes each character through cp437_code_point, whose
 * table is built on first use and then kept.
 */
#include "engine/backends/terminal/screen_render.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/platform/cp437.h"

namespace platform::terminal {
namespace {

std::array<char32_t, 256> make_code_points() {
  std::array<char32_t, 256> table{};
  for (int ch = 0; ch < 256; ++ch) table[ch] = cp437_to_unicode(static_cast<uint8_t>(ch));
  // The PC's blank at 255 is a no-break space; a plain blank shows the same
  // and copies better.
  table[255] = U' ';
  return table;
}

}  // namespace

char32_t cp437_code_point(uint8_t ch) {
  static const std::array<char32_t, 256> table = make_code_points();
  return table[ch];
}

bool terminal_fits(int term_columns, int term_rows) {
  return term_columns >= k_min_columns && term_rows >= k_min_rows;
}

Placement text_placement(int term_columns, int term_rows) {
  return {std::max(0, (term_rows - k_text_rows) / 2),
          std::max(0, (term_columns - k_text_columns) / 2), k_text_columns, k_text_rows};
}

Placement graphics_placement(int term_columns, int term_rows) {
  // 4:3 on cells of 1:2 means 8 columns for every 3 rows.
  int rows = term_rows;
  // Rounded to the nearest column: 40 rows give 321 / 3 = 107.
  int columns = (rows * 8 + 1) / 3;
  if (columns > term_columns) {
    columns = term_columns;
    // When the width is the limit the rows follow from it: 80 columns give 244 / 8 = 30.
    rows = std::min(term_rows, (columns * 3 + 4) / 8);
  }
  columns = std::min(term_columns, std::max(columns, k_text_columns));
  return {(term_rows - rows) / 2, (term_columns - columns) / 2, columns, rows};
}

Grid render_text_screen(const Video& video) {
  Grid grid(k_text_columns, k_text_rows);
  for (int row = 1; row <= k_text_rows; ++row) {
    for (int column = 1; column <= k_text_columns; ++column) {
      // Video counts rows and columns from 1, the grid from 0. Attribute 0x1F gives foreground 15
      // and background 1; all four high bits go to the background.
      const uint8_t attribute = video.attribute_at(row, column);
      grid.at(row - 1, column - 1) = {cp437_code_point(video.char_at(row, column)),
                                      static_cast<uint8_t>(attribute & 15),
                                      static_cast<uint8_t>(attribute >> 4)};
    }
  }
  return grid;
}

}  // namespace platform::terminal
