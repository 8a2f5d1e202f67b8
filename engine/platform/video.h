// The emulated colour graphics adapter: 16 KB of video memory with the CGA
// line layout, the three screen modes the programs use, the text cursor,
// text output by character cells and the pixel operations of the two-colour
// screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/platform/display_module.h"
#include "engine/platform/stepper.h"
#include "engine/util/pc_video.h"

namespace platform {

enum class ScreenMode { text, two_colour, four_colour };

std::string_view to_string(ScreenMode mode);

// The scan lines (bit n = line n of the 8-line cell) that a cursor from
// first to last covers; a first line after the last wraps round the cell,
// as the adapter draws it.
uint8_t cursor_line_mask(int first_line, int last_line);

class Video {
 public:
  Video();

  // Every operation below first calls the stepper, if one is set, so that a
  // program drawing for a long time still reaches step boundaries.
  void set_stepper(Stepper* stepper) { stepper_ = stepper; }

  // Mode sets. Each clears the screen and puts the cursor at the top left.
  void set_text_mode();
  void set_two_colour_mode();
  void set_four_colour_mode();
  ScreenMode mode() const { return mode_; }

  // Four-colour screen: background colour (0 to 15) and palette (0 or 1).
  void set_background_and_palette(int background, int palette);
  int background() const { return background_; }
  int palette() const { return palette_; }

  // Text-screen colours used by later output and clears.
  void set_colours(int foreground, int background);
  void set_foreground(int foreground);
  void set_border(int colour) { border_ = colour; }
  int foreground() const { return foreground_; }
  int text_background() const { return text_background_; }
  int border() const { return border_; }
  uint8_t attribute() const { return static_cast<uint8_t>(16 * text_background_ + foreground_); }

  // Clears the screen of the current mode (text: blanks in the current
  // colours) and homes the cursor.
  void clear_screen();

  // Cursor, rows and columns from 1. Columns run to 80 on the text and the
  // two-colour screen and to 40 on the four-colour screen.
  void locate(int row, int column);
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  void show_cursor(bool visible) { cursor_visible_ = visible; }
  bool cursor_visible() const { return cursor_visible_; }
  // Cursor shape as first and last scan line (0 to 7 is a full block).
  void set_cursor_shape(int first_line, int last_line);
  int cursor_first_line() const { return cursor_first_; }
  int cursor_last_line() const { return cursor_last_; }
  int columns() const { return mode_ == ScreenMode::four_colour ? 40 : k_text_columns; }

  // Writes bytes (code page 437) at the cursor, advancing it; past the last
  // column the cursor goes to the next row, and past the bottom row the
  // screen scrolls up one row. On the graphics screens each character is an
  // 8 x 8 cell, white on black.
  void print(std::string_view text);
  void put_char(uint8_t ch);
  // Moves the cursor to column 1 of the next row, scrolling at the bottom.
  void new_line();

  // Text cells of the text screen.
  uint8_t char_at(int row, int column) const;
  uint8_t attribute_at(int row, int column) const;

  // Graphics screens: the character that print or put_char last wrote in
  // character cell (row, column), both from 1, as long as the cell still
  // holds exactly its glyph; none for a cell that never held text or was
  // drawn over since (the display engine writes video memory directly).
  // Lets a backend show text as text and pictures as pictures.
  std::optional<uint8_t> text_written_at(int row, int column) const;

  // Two-colour screen pixel operations. Points outside 640 x 200 are ignored.
  void set_pixel(int x, int y, int colour);
  int pixel(int x, int y) const;
  void horizontal_line(int x0, int x1, int y, int colour);
  void fill_rectangle(int x0, int y0, int x1, int y1, int colour);
  // Reads out.size() bytes of row y starting at pixel x (eight pixels a
  // byte, leftmost in the most significant bit); pixels off screen read 0.
  void read_row(int x, int y, std::span<uint8_t> out);
  void copy_row(int from_y, int to_y);

  // Raw video memory, as the display engine writes it.
  std::span<uint8_t, k_video_bytes> memory() { return memory_; }
  std::span<const uint8_t, k_video_bytes> memory() const { return memory_; }

  // Incremented on every change that backends must present.
  uint64_t generation() const { return generation_; }
  void touch() { ++generation_; }

  // The user asked for the screen to be shown anew (a redisplay key): a
  // backend that sends only what changed repaints all of it at its next
  // chance, in case what it shows was spoilt from outside. Counted, so that
  // a backend notices every request.
  void request_repaint() { ++repaint_requests_; }
  uint64_t repaint_requests() const { return repaint_requests_; }

  // The screen as a display module sees it (engine/platform/display_module.h):
  // this video's state, valid while the video is unchanged; and, in the
  // module, its copy of the program's video made the same as such a state.
  luxo_screen module_screen() const;
  void copy_module_screen(const luxo_screen& screen);

 private:
  void step() {
    if (stepper_) stepper_->step();
  }
  void set_mode(ScreenMode mode);
  void draw_glyph(int row, int column, uint8_t ch);
  bool holds_glyph(int row, int column, uint8_t ch) const;
  void forget_text() { written_.fill(k_no_text_written); }
  void write_cell(uint8_t ch);
  void advance_line();
  void scroll_up();
  int rows() const { return k_text_rows; }

  alignas(16) std::array<uint8_t, k_video_bytes> memory_{};
  ScreenMode mode_ = ScreenMode::text;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
  // The platform's cursor is a full block until a program asks otherwise.
  int cursor_first_ = 0;
  int cursor_last_ = 7;
  int foreground_ = 7;
  int text_background_ = 0;
  int border_ = 0;
  int background_ = 0;
  int palette_ = 1;
  uint64_t generation_ = 0;
  uint64_t repaint_requests_ = 0;
  // The character written in each character cell of a graphics screen, row
  // by row 80 to a row, or k_no_text_written.
  static constexpr int16_t k_no_text_written = -1;
  std::array<int16_t, k_text_rows * k_text_columns> written_{};
  Stepper* stepper_ = nullptr;
};

}  // namespace platform
