// Cells written straight to a terminal with its control strings, sending as
// little as it can: a colour only when it changes (and not at all where it
// does not show: the foreground of a blank, the background of a full
// block), a block turned about (the complementary block in swapped colours)
// when that saves a change of colours, and the shortest way to the next
// cell that changed. Pure: the control strings come from the caller.
#pragma once

#include <functional>
#include <string>

#include "engine/backends/terminal/terminal_colours.h"

namespace platform::terminal {

// A terminal's control strings, as its description gives them.
struct TerminalControls {
  std::function<std::string(int row, int column)> move_to;  // from 0
  std::function<std::string(int count)> forward;            // empty if none
  std::function<std::string(int colour)> foreground;        // empty if none
  std::function<std::string(int colour)> background;
  // Both colours in one control string, where the terminal has that form.
  std::function<std::string(int fg, int bg)> colours;
  std::string plain;  // all attributes off
  std::string bold;
  std::string reverse;
  std::string clear;  // blank the screen, cursor home
};

// The controls of xterm and its kin (ECMA-48 with 256 colours).
TerminalControls xterm_controls();

class CellWriter {
 public:
  CellWriter(const TerminalControls& controls, int columns);

  // Blanks the terminal first.
  void clear();
  // Writes ch at row, column (from 0) in `style`.
  void put(int row, int column, char32_t ch, TerminalStyle style);
  // Tells of a cell that the terminal already shows, so that the writer
  // may write it again where that is shorter than moving past it.
  void keep(int row, int column, char32_t ch, TerminalStyle style);
  // The bytes, attributes back to plain at the end.
  std::string finish();

 private:
  void move(int row, int column);
  void set_style(const TerminalStyle& style);
  int changes_to(const TerminalStyle& style) const;
  // The style with what does not show in ch taken from the current one.
  TerminalStyle as_shown(char32_t ch, TerminalStyle style) const;

  const TerminalControls& controls_;
  int columns_;
  std::string out_;
  int row_ = -1;
  int column_ = -1;
  TerminalStyle style_;
  bool style_known_ = false;
  // Kept cells just after the cursor, in order.
  std::string kept_bytes_;
  int kept_count_ = 0;
  bool kept_fit_ = true;  // all in the current style
};

}  // namespace platform::terminal
