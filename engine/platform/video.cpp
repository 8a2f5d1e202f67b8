/*
 * Keeps the emulated screen's memory and changes it for text and drawing calls: character and
 * attribute pairs in text mode, packed pixel rows in the graphics modes. The calls that print,
 * draw or switch mode run step() before they touch any state, and raise generation_ once the
 * picture may differ. Helpers such as write_cell and scroll_up do neither, so a whole print is one
 * step. In the graphics modes written_ remembers which character was printed in each cell, and
 * text_written_at believes it only while the pixels still match.
 */
#include "engine/platform/video.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/font.h"

namespace platform {

uint8_t cursor_line_mask(int first_line, int last_line) {
  first_line = std::clamp(first_line, 0, 7);
  last_line = std::clamp(last_line, 0, 7);
  uint8_t mask = 0;
  for (int line = 0; line < 8; ++line) {
    const bool inside = first_line <= last_line ? line >= first_line && line <= last_line
                                                : line >= first_line || line <= last_line;
    if (inside) mask |= static_cast<uint8_t>(1 << line);
  }
  return mask;
}
namespace {

constexpr int k_text_bytes = 2 * k_text_rows * k_text_columns;
constexpr uint8_t k_blank = ' ';
constexpr uint8_t k_default_attribute = 0x07;

// A glyph row of 8 pixels as two bytes of the four-colour screen, each lit
// pixel colour 3.
constexpr std::array<uint16_t, 256> make_four_colour_expansion() {
  std::array<uint16_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    uint16_t v = 0;
    for (int bit = 0; bit < 8; ++bit) {
      // The leftmost pixel goes to the top two bits, so 0x81 becomes 0xC003.
      if (b & (0x80 >> bit)) v |= static_cast<uint16_t>(3u << (14 - 2 * bit));
    }
    table[b] = v;
  }
  return table;
}
constexpr auto k_four_colour_expansion = make_four_colour_expansion();

}  // namespace

std::string_view to_string(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::text:
      return "text";
    case ScreenMode::two_colour:
      return "two-colour";
    case ScreenMode::four_colour:
      return "four-colour";
  }
  // Reached only by a value outside the enum, which the cast from int in copy_module_screen can
  // produce.
  return "text";
}

// Uses set_mode rather than set_text_mode, so that no step runs during construction.
Video::Video() {
  set_mode(ScreenMode::text);
}

void Video::set_mode(ScreenMode mode) {
  mode_ = mode;
  memory_.fill(0);
  forget_text();
  if (mode == ScreenMode::text) {
    for (int i = 0; i < k_text_bytes; i += 2) {
      memory_[i] = k_blank;
      // The fixed default, not attribute(): the colours chosen by the program survive a mode
      // switch but do not tint the new blank screen, whereas clear_screen does use them.
      memory_[i + 1] = k_default_attribute;
    }
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
  ++generation_;
}

void Video::set_text_mode() {
  step();
  set_mode(ScreenMode::text);
}

void Video::set_two_colour_mode() {
  step();
  set_mode(ScreenMode::two_colour);
}

void Video::set_four_colour_mode() {
  step();
  // Entering this mode resets its colours each time, even when it is already the current mode.
  background_ = 0;
  palette_ = 1;
  set_mode(ScreenMode::four_colour);
}

void Video::set_background_and_palette(int background, int palette) {
  step();
  background_ = background & 15;
  // Only the lowest bit counts, so palette 2 selects 0.
  palette_ = palette & 1;
  ++generation_;
}

// Leaves generation_ alone: the colours affect cells written later, not what is already on the
// screen.
void Video::set_colours(int foreground, int background) {
  step();
  foreground_ = foreground & 15;
  text_background_ = background & 15;
}

void Video::set_foreground(int foreground) {
  step();
  foreground_ = foreground & 15;
}

void Video::clear_screen() {
  step();
  if (mode_ == ScreenMode::text) {
    for (int i = 0; i < k_text_bytes; i += 2) {
      memory_[i] = k_blank;
      memory_[i + 1] = attribute();
    }
  } else {
    memory_.fill(0);
    // Needed besides clearing the pixels: a character whose glyph has no lit pixels would still
    // match the empty memory and be reported as text.
    forget_text();
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
  ++generation_;
}

void Video::locate(int row, int column) {
  step();
  // Positions off the screen are moved to its edge, not refused: row 0 becomes 1.
  cursor_row_ = std::clamp(row, 1, k_text_rows);
  cursor_column_ = std::clamp(column, 1, columns());
  ++generation_;
}

void Video::set_cursor_shape(int first_line, int last_line) {
  step();
  // The order of the two lines is kept, since cursor_line_mask gives a first line below the last
  // its own meaning.
  cursor_first_ = std::clamp(first_line, 0, 7);
  cursor_last_ = std::clamp(last_line, 0, 7);
  ++generation_;
}

void Video::print(std::string_view text) {
  step();
  // Every byte is drawn as a character, control codes included; moving to the next line takes
  // new_line().
  for (char c : text) write_cell(static_cast<uint8_t>(c));
  ++generation_;
}

void Video::put_char(uint8_t ch) {
  step();
  write_cell(ch);
  ++generation_;
}

void Video::new_line() {
  step();
  cursor_column_ = 1;
  advance_line();
  ++generation_;
}

void Video::write_cell(uint8_t ch) {
  if (mode_ == ScreenMode::text) {
    const int offset = text_cell_offset(cursor_row_, cursor_column_);
    memory_[offset] = ch;
    memory_[offset + 1] = attribute();
  } else {
    draw_glyph(cursor_row_, cursor_column_, ch);
  }
  // The cursor wraps as soon as the last column is filled, not at the next character. Writing row
  // 25, column 80 in text mode therefore scrolls at once: the character ends up on row 24 and the
  // cursor at row 25, column 1.
  if (++cursor_column_ > columns()) {
    cursor_column_ = 1;
    advance_line();
  }
}

void Video::draw_glyph(int row, int column, uint8_t ch) {
  // The stride is k_text_columns even when the mode has fewer columns; text_written_at must index
  // the same way.
  written_[(row - 1) * k_text_columns + column - 1] = ch;
  const auto rows = glyph(ch);
  for (int line = 0; line < 8; ++line) {
    const int offset = line_offset(8 * (row - 1) + line);
    if (mode_ == ScreenMode::two_colour) {
      memory_[offset + column - 1] = rows[line];
    } else {
      const uint16_t v = k_four_colour_expansion[rows[line]];
      // High byte first, as it holds the left four pixels.
      memory_[offset + 2 * (column - 1)] = static_cast<uint8_t>(v >> 8);
      memory_[offset + 2 * (column - 1) + 1] = static_cast<uint8_t>(v);
    }
  }
}

void Video::advance_line() {
  if (++cursor_row_ > k_text_rows) {
    scroll_up();
    cursor_row_ = k_text_rows;
  }
}

void Video::scroll_up() {
  if (mode_ == ScreenMode::text) {
    constexpr int row_bytes = 2 * k_text_columns;
    std::memmove(memory_.data(), memory_.data() + row_bytes, k_text_bytes - row_bytes);
    for (int i = k_text_bytes - row_bytes; i < k_text_bytes; i += 2) {
      memory_[i] = k_blank;
      // The row that scrolls in takes the current colours.
      memory_[i + 1] = attribute();
    }
    return;
  }
  // Working downwards reads each row before it is overwritten. Rows go one at a time because
  // line_offset decides where each lies.
  for (int y = 0; y + 8 < k_graphics_height; ++y) {
    std::memcpy(&memory_[line_offset(y)], &memory_[line_offset(y + 8)], k_line_bytes);
  }
  // The remembered characters move up with their pixels; otherwise text_written_at would compare
  // them with the wrong cells.
  std::copy(written_.begin() + k_text_columns, written_.end(), written_.begin());
  std::fill(written_.end() - k_text_columns, written_.end(), k_no_text_written);
  for (int y = k_graphics_height - 8; y < k_graphics_height; ++y) {
    std::memset(&memory_[line_offset(y)], 0, k_line_bytes);
  }
}

// Compares all eight glyph lines exactly, so one changed pixel is enough to fail.
bool Video::holds_glyph(int row, int column, uint8_t ch) const {
  const auto rows = glyph(ch);
  for (int line = 0; line < 8; ++line) {
    const int offset = line_offset(8 * (row - 1) + line);
    if (mode_ == ScreenMode::two_colour) {
      if (memory_[offset + column - 1] != rows[line]) return false;
    } else {
      const uint16_t v = k_four_colour_expansion[rows[line]];
      if (memory_[offset + 2 * (column - 1)] != static_cast<uint8_t>(v >> 8) ||
          memory_[offset + 2 * (column - 1) + 1] != static_cast<uint8_t>(v))
        return false;
    }
  }
  return true;
}

std::optional<uint8_t> Video::text_written_at(int row, int column) const {
  if (mode_ == ScreenMode::text || row < 1 || row > k_text_rows || column < 1 || column > columns())
    return std::nullopt;
  // Pixel drawing does not update written_, so an entry may be stale until holds_glyph confirms
  // it. The range check above must come first to keep the index inside the array.
  const int16_t ch = written_[(row - 1) * k_text_columns + column - 1];
  if (ch == k_no_text_written || !holds_glyph(row, column, static_cast<uint8_t>(ch)))
    return std::nullopt;
  return static_cast<uint8_t>(ch);
}

uint8_t Video::char_at(int row, int column) const {
  return memory_[text_cell_offset(row, column)];
}

uint8_t Video::attribute_at(int row, int column) const {
  return memory_[text_cell_offset(row, column) + 1];
}

void Video::set_pixel(int x, int y, int colour) {
  step();
  // A point off the screen still costs a step but leaves generation_ as it was.
  if (x < 0 || x >= k_graphics_width || y < 0 || y >= k_graphics_height) return;
  // One bit a pixel, leftmost highest: x = 10 is bit 0x20 of byte 1.
  uint8_t& byte = memory_[line_offset(y) + (x >> 3)];
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  byte = colour ? (byte | bit) : (byte & ~bit);
  ++generation_;
}

int Video::pixel(int x, int y) const {
  // Points outside read as unlit, which read_row relies on for runs that cross an edge.
  if (x < 0 || x >= k_graphics_width || y < 0 || y >= k_graphics_height) return 0;
  return (memory_[line_offset(y) + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void Video::horizontal_line(int x0, int x1, int y, int colour) {
  step();
  if (x0 > x1) std::swap(x0, x1);
  if (y < 0 || y >= k_graphics_height) return;
  // Clipping follows the swap. A line wholly to one side leaves x0 above x1, and the loop writes
  // nothing.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, k_graphics_width - 1);
  uint8_t* line = &memory_[line_offset(y)];
  for (int x = x0; x <= x1;) {
    // Whole bytes are set at once and the ends bit by bit: from 3 to 20, pixels 3 to 7 and 16 to
    // 20 go singly and 8 to 15 as one byte.
    if ((x & 7) == 0 && x + 7 <= x1) {
      line[x >> 3] = colour ? 0xFF : 0x00;
      x += 8;
    } else {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      line[x >> 3] = colour ? (line[x >> 3] | bit) : (line[x >> 3] & ~bit);
      ++x;
    }
  }
  ++generation_;
}

void Video::fill_rectangle(int x0, int y0, int x1, int y1, int colour) {
  if (y0 > y1) std::swap(y0, y1);
  // Both edges are included, and each row is a step of its own. Swapped x values are left to
  // horizontal_line.
  for (int y = y0; y <= y1; ++y) horizontal_line(x0, x1, y, colour);
}

void Video::read_row(int x, int y, std::span<uint8_t> out) {
  step();
  // The direct copy needs a byte boundary and a run that stays within the row. The test for x >= 0
  // matters because -8 also passes the boundary test.
  if ((x & 7) == 0 && y >= 0 && y < k_graphics_height && x >= 0 &&
      x / 8 + static_cast<int>(out.size()) <= k_line_bytes) {
    std::memcpy(out.data(), &memory_[line_offset(y) + x / 8], out.size());
    return;
  }
  for (std::size_t k = 0; k < out.size(); ++k) {
    uint8_t v = 0;
    for (int bit = 0; bit < 8; ++bit) {
      v = static_cast<uint8_t>((v << 1) | pixel(x + 8 * static_cast<int>(k) + bit, y));
    }
    out[k] = v;
  }
}

void Video::copy_row(int from_y, int to_y) {
  step();
  if (from_y < 0 || from_y >= k_graphics_height || to_y < 0 || to_y >= k_graphics_height) return;
  // written_ is not copied, so the target row's remembered characters count only where the new
  // pixels happen to match them.
  std::memmove(&memory_[line_offset(to_y)], &memory_[line_offset(from_y)], k_line_bytes);
  ++generation_;
}

luxo_screen Video::module_screen() const {
  luxo_screen screen{};
  // These two are pointers into this object, valid only while it lives and showing later changes;
  // the other fields are values from the moment of the call.
  screen.memory = memory_.data();
  screen.text_written = written_.data();
  screen.mode = static_cast<int>(mode_);
  screen.cursor_row = cursor_row_;
  screen.cursor_column = cursor_column_;
  screen.cursor_visible = cursor_visible_;
  screen.cursor_first_line = cursor_first_;
  screen.cursor_last_line = cursor_last_;
  screen.foreground = foreground_;
  screen.text_background = text_background_;
  screen.border = border_;
  screen.background = background_;
  screen.palette = palette_;
  screen.generation = generation_;
  screen.repaint_requests = repaint_requests_;
  return screen;
}

void Video::copy_module_screen(const luxo_screen& screen) {
  // Copies as much as this object's own arrays hold, so both pointers must reach that far.
  std::copy_n(screen.memory, memory_.size(), memory_.begin());
  std::copy_n(screen.text_written, written_.size(), written_.begin());
  mode_ = static_cast<ScreenMode>(screen.mode);
  cursor_row_ = screen.cursor_row;
  cursor_column_ = screen.cursor_column;
  cursor_visible_ = screen.cursor_visible != 0;
  cursor_first_ = screen.cursor_first_line;
  cursor_last_ = screen.cursor_last_line;
  foreground_ = screen.foreground;
  text_background_ = screen.text_background;
  border_ = screen.border;
  background_ = screen.background;
  palette_ = screen.palette;
  // Taken over rather than raised, so the copy carries the same generation as its source.
  generation_ = screen.generation;
  repaint_requests_ = screen.repaint_requests;
}

}  // namespace platform
