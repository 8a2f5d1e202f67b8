// The 16 CGA colours in what a terminal offers: the nearest of the 256
// xterm colours, the 16 ANSI colours, 8 colours with bold for the bright
// foregrounds, or none (reverse video where the background is the lighter).
#pragma once

namespace platform::terminal {

enum class ColourDepth { none, eight, sixteen, full };

// The depth for a terminal that reports this many colours.
ColourDepth colour_depth(int colours);

struct TerminalStyle {
  int fg = -1;  // terminal colour number; -1: the terminal's default
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const TerminalStyle&) const = default;
};

TerminalStyle terminal_style(int cga_fg, int cga_bg, ColourDepth depth);

}  // namespace platform::terminal
