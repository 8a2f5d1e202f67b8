// The 16 CGA colours in what a terminal offers: the nearest of the 256
// xterm colours, the 16 ANSI colours, 8 colours with bold for the bright
// foregrounds, or none (reverse video where the background is the lighter).
#pragma once

#include "engine/platform/cga_palette.h"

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

// A cell colour: 0 to 15 are the CGA colours; 16 to 255 the fixed colours
// of a 256-colour terminal (its 6 x 6 x 6 cube and grey ramp), used only
// when the terminal has them.
TerminalStyle terminal_style(int fg, int bg, ColourDepth depth);

// The colour a cell colour number stands for.
Rgb cell_colour_rgb(int colour);

// The fixed 256-colour terminal colour (16 to 255) nearest to `rgb`.
int nearest_fixed_colour(Rgb rgb);

}  // namespace platform::terminal
