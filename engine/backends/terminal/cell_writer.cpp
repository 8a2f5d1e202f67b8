/*
 * Builds a string of terminal output while tracking where the cursor stands and which style is in
 * force, so that each write sends only the difference. A caller goes through its cells left to
 * right and top to bottom, reporting unchanged ones and putting changed ones, then collects the
 * bytes once at the end. Every put first moves the cursor, then settles the style, then adds the
 * character. Position and style start unknown, which forces an absolute move and a full reset on
 * first use.
 */
#include "engine/backends/terminal/cell_writer.h"

#include <algorithm>
#include <iterator>

#include "engine/backends/terminal/screen_render.h"
#include "engine/platform/cp437.h"

namespace platform::terminal {
namespace {

// With base 30, colour 4 gives 34, colour 12 gives 30 + 60 + 12 - 8 = 94, and colour 200 gives
// 38;5;200.
std::string sgr_colour(int base, int colour) {
  if (colour < 8) return "\x1b[" + std::to_string(base + colour) + "m";
  if (colour < 16) return "\x1b[" + std::to_string(base + 60 + colour - 8) + "m";
  return "\x1b[" + std::to_string(base + 8) + ";5;" + std::to_string(colour) + "m";
}

}  // namespace

TerminalControls xterm_controls() {
  return {[](int row, int column) {
            return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
          },
          [](int count) { return "\x1b[" + std::to_string(count) + "C"; },
          [](int colour) { return sgr_colour(30, colour); },
          [](int colour) { return sgr_colour(40, colour); },
          [](int fg, int bg) {
            // Below 16 the short codes apply, so the joined form is used only when both colours
            // need the long one.
            if (fg < 16 || bg < 16) return sgr_colour(30, fg) + sgr_colour(40, bg);
            return "\x1b[38;5;" + std::to_string(fg) + ";48;5;" + std::to_string(bg) + "m";
          },
          "\x1b[m",
          "\x1b[1m",
          "\x1b[7m",
          "\x1b[H\x1b[2J"};
}

// The controls are held by reference and must outlive the writer.
CellWriter::CellWriter(const TerminalControls& controls, int columns)
    : controls_(controls), columns_(columns) {}

void CellWriter::clear() {
  // Plain goes first, as many terminals clear in the current background colour.
  out_ += controls_.plain + controls_.clear;
  row_ = column_ = 0;
  style_ = {};
  style_known_ = true;
}

void CellWriter::keep(int row, int column, char32_t ch, TerminalStyle style) {
  // Only an unbroken run from the cursor counts; a cell dropped here leaves the count short of the
  // gap, so move() won't rewrite the run.
  if (row != row_ || column != column_ + kept_count_) return;
  kept_fit_ = kept_fit_ && style_known_ && as_shown(ch, style) == style_;
  append_utf8(kept_bytes_, ch);
  ++kept_count_;
}

TerminalStyle CellWriter::as_shown(char32_t ch, TerminalStyle style) const {
  if (!style_known_ || style.reverse || style_.reverse) return style;
  if (ch == U' ' && style.bg >= 0) style.fg = style_.fg;
  if (ch == U'\u2588' && style.fg >= 0) style.bg = style_.bg;
  return style;
}

void CellWriter::move(int row, int column) {
  const std::string kept = std::move(kept_bytes_);
  const bool fit = kept_fit_ && kept_count_ == column - column_;
  kept_bytes_.clear();
  kept_count_ = 0;
  kept_fit_ = true;
  if (row == row_ && column == column_) return;
  // Four bytes is the length of the shortest xterm forward move, such as ESC [ 1 C.
  if (row == row_ && fit && kept.size() <= 4) {
    // Writing the cells again is shorter than any move.
    out_ += kept;
    column_ = column;
    return;
  }
  if (row == row_ && column > column_ && column_ >= 0 && controls_.forward) {
    const std::string forward = controls_.forward(column - column_);
    if (!forward.empty()) {
      out_ += forward;
      column_ = column;
      return;
    }
  }
  // An unknown row is -1, so without the last test row 0 would pass for the line below it.
  if (row == row_ + 1 && column == 0 && row_ >= 0) {
    out_ += "\r\n";
  } else {
    out_ += controls_.move_to(row, column);
  }
  row_ = row;
  column_ = column;
}

int CellWriter::changes_to(const TerminalStyle& style) const {
  if (!style_known_) return 3;
  return (style.fg != style_.fg) + (style.bg != style_.bg) +
         2 * (style.bold != style_.bold || style.reverse != style_.reverse);
}

void CellWriter::put(int row, int column, char32_t ch, TerminalStyle style) {
  move(row, column);
  // What does not show is left as it is.
  style = as_shown(ch, style);
  if (style_known_ && !style.reverse && !style_.reverse) {
    const auto* block = std::find(std::begin(k_quadrant_blocks), std::end(k_quadrant_blocks), ch);
    if (block != std::end(k_quadrant_blocks) && style.fg >= 0 && style.bg >= 0) {
      // The turned block in swapped colours, less what does not show in
      // it (a blank turned is a full block, whose background does not).
      const char32_t turned = k_quadrant_blocks[15 - (block - std::begin(k_quadrant_blocks))];
      TerminalStyle swapped = style;
      std::swap(swapped.fg, swapped.bg);
      swapped = as_shown(turned, swapped);
      // With 7 on 0 in force, a half block in 0 on 7 costs 2 changes but its turned form in 7 on 0
      // costs none. A tie keeps the block as given.
      if (changes_to(swapped) < changes_to(style)) {
        ch = turned;
        style = swapped;
      }
    }
  }
  set_style(style);
  append_utf8(out_, ch);
  // At the last column the cursor waits to wrap: its place is unknown.
  column_ = column + 1 < columns_ ? column + 1 : -1;
  // With the row unknown, keep() ignores cells and the next move is absolute.
  if (column_ < 0) row_ = -1;
}

void CellWriter::set_style(const TerminalStyle& style) {
  if (style_known_ && style == style_) return;
  // No control string turns off bold, reverse or one colour alone, so dropping any of them means
  // going plain and sending again whatever the new style still needs.
  const bool reset = !style_known_ || (style_.bold && !style.bold) ||
                     (style_.reverse && !style.reverse) || (style.fg < 0 && style_.fg >= 0) ||
                     (style.bg < 0 && style_.bg >= 0);
  if (reset) {
    out_ += controls_.plain;
    style_ = {};
  }
  if (style.bold && !style_.bold) out_ += controls_.bold;
  if (style.reverse && !style_.reverse) out_ += controls_.reverse;
  if (style.fg >= 0 && style.fg != style_.fg && style.bg >= 0 && style.bg != style_.bg &&
      controls_.colours) {
    out_ += controls_.colours(style.fg, style.bg);
    style_ = style;
    style_known_ = true;
    return;
  }
  if (style.fg >= 0 && style.fg != style_.fg && controls_.foreground)
    out_ += controls_.foreground(style.fg);
  if (style.bg >= 0 && style.bg != style_.bg && controls_.background)
    out_ += controls_.background(style.bg);
  style_ = style;
  style_known_ = true;
}

std::string CellWriter::finish() {
  if (!style_known_ || !(style_ == TerminalStyle{})) out_ += controls_.plain;
  return std::move(out_);
}

}  // namespace platform::terminal
