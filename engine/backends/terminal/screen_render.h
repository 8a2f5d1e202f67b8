// The emulated screen as a grid of terminal cells: the text screen cell for
// cell, the graphics screens scaled into quadrant blocks or Braille dots
// (two-colour) or quadrant blocks (four-colour) with their text cells kept
// as characters.
// Pure: the terminal itself is driven elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/backends/terminal/terminal_colours.h"
#include "engine/platform/video.h"

namespace platform::terminal {

// The smallest terminal that shows the whole 80 x 25 text screen.
inline constexpr int k_min_columns = 80;
inline constexpr int k_min_rows = 25;

// One terminal cell: a Unicode character in cell colours (the CGA colours
// 0 to 15, or the fixed colours of a 256-colour terminal, 16 to 255).
struct Cell {
  char32_t ch = U' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

class Grid {
 public:
  Grid() = default;
  Grid(int columns, int rows) : columns_(columns), rows_(rows), cells_(columns * rows) {}

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Row and column from 0.
  Cell& at(int row, int column) { return cells_[row * columns_ + column]; }
  const Cell& at(int row, int column) const { return cells_[row * columns_ + column]; }
  bool operator==(const Grid&) const = default;

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
};

// The quadrant block characters by mask: bit 0 top left, 1 top right, 2
// bottom left, 3 bottom right (0 the blank, 15 the full block).
inline constexpr char32_t k_quadrant_blocks[16] = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// Where a grid goes in the terminal: top-left cell (from 0) and size.
struct Placement {
  int top = 0;
  int left = 0;
  int columns = 0;
  int rows = 0;
  bool operator==(const Placement&) const = default;
};

bool terminal_fits(int term_columns, int term_rows);

// The text screen, 80 x 25, centred.
Placement text_placement(int term_columns, int term_rows);

// A graphics screen: as large as the terminal allows with the 4:3 shape of
// a monitor (cells taken as twice as tall as wide), centred; never narrower
// than 80 columns, so that a line of text drawn on it still fits in the
// smallest terminals. Both graphics screens get the same place, so the
// picture stays put when the program switches between them.
Placement graphics_placement(int term_columns, int term_rows);

// The text screen from video memory: code page 437 as Unicode, attributes as
// foreground and background colours.
Grid render_text_screen(const Video& video);

// What the terminal can show the graphics screens with.
struct GraphicsStyle {
  ColourDepth depth = ColourDepth::sixteen;
  // The font has the Braille patterns (else shades and half blocks).
  bool braille = true;
  // The font has the quadrant blocks (else only the half blocks of code
  // page 437, which every console font has).
  bool quadrants = true;
  // The two-colour screen in blocks of averaged greys, as the four-colour
  // one is, instead of Braille dots.
  bool blocks = false;
};

// A graphics screen scaled to columns x rows cells. The two-colour screen
// is Braille dots (or shades); the four-colour screen blocks in the mean
// colours of what they cover, or on a terminal without colours dots (or
// shades) by brightness.
Grid render_graphics_screen(const Video& video, int columns, int rows,
                            const GraphicsStyle& style = {});

// The Unicode character shown for a code page 437 byte.
char32_t cp437_code_point(uint8_t ch);

}  // namespace platform::terminal
