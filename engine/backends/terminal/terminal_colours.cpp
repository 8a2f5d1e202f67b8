/*
 * Turns cell colours into what a terminal can show. colour_depth() sorts the reported number of
 * colours into a depth, and terminal_style() uses that depth to choose colour numbers, bold or
 * reverse. At full depth a match is the palette entry from 16 to 255 with the smallest squared RGB
 * distance. Both nearest-colour searches run once, on first use, and stay in static tables, so
 * later calls are lookups.
 */
#include "engine/backends/terminal/terminal_colours.h"

#include <array>
#include <vector>

namespace platform::terminal {
namespace {

// ANSI colour numbers (red 1, green 2, blue 4) of the CGA colours (blue 1,
// green 2, red 4).
constexpr std::array<int, 16> k_ansi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The fixed part of the 256-colour palette: a 6 x 6 x 6 cube from 16 and a
// grey ramp from 232. Colours 0 to 15 follow the user's theme and are not
// used here.
Rgb xterm_rgb(int index) {
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  constexpr uint8_t k_levels[6] = {0, 95, 135, 175, 215, 255};
  // The cube index is 36 * red + 6 * green + blue, each a level from 0 to 5: 196 leaves 180, so
  // levels 5, 0, 0 and the colour 255, 0, 0.
  const int cube = index - 16;
  return {k_levels[cube / 36], k_levels[cube / 6 % 6], k_levels[cube % 6]};
}

int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

std::array<int, 16> make_xterm_table() {
  std::array<int, 16> table{};
  for (int colour = 0; colour < 16; ++colour) {
    int best = 16;
    for (int index = 17; index < 256; ++index) {
      if (distance(xterm_rgb(index), cga_rgb(colour)) < distance(xterm_rgb(best), cga_rgb(colour)))
        best = index;
    }
    table[colour] = best;
  }
  return table;
}

int luminance(int colour) {
  const Rgb rgb = cga_rgb(colour);
  return 299 * rgb.r + 587 * rgb.g + 114 * rgb.b;
}

}  // namespace

ColourDepth colour_depth(int colours) {
  if (colours >= 256) return ColourDepth::full;
  if (colours >= 16) return ColourDepth::sixteen;
  if (colours >= 8) return ColourDepth::eight;
  return ColourDepth::none;
}

Rgb cell_colour_rgb(int colour) {
  return colour >= 16 && colour < 256 ? xterm_rgb(colour) : cga_rgb(colour);
}

int nearest_fixed_colour(Rgb rgb) {
  // Looked up by the top five bits of each component.
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> nearest(32 * 32 * 32);
    for (int i = 0; i < 32 * 32 * 32; ++i) {
      // An entry covers a block 8 values wide in each component and is matched at its middle, so
      // the result is approximate: 255, 0, 0 is looked up as 252, 4, 4.
      const Rgb centre{static_cast<uint8_t>((i >> 10) * 8 + 4),
                       static_cast<uint8_t>((i >> 5 & 31) * 8 + 4),
                       static_cast<uint8_t>((i & 31) * 8 + 4)};
      int best = 16;
      for (int index = 17; index < 256; ++index) {
        if (distance(xterm_rgb(index), centre) < distance(xterm_rgb(best), centre)) best = index;
      }
      nearest[i] = static_cast<uint8_t>(best);
    }
    return nearest;
  }();
  return table[(rgb.r >> 3) << 10 | (rgb.g >> 3) << 5 | rgb.b >> 3];
}

TerminalStyle terminal_style(int fg, int bg, ColourDepth depth) {
  if (depth == ColourDepth::full) {
    static const std::array<int, 16> xterm = make_xterm_table();
    const auto fixed = [](int colour) { return colour >= 16 ? colour : xterm[colour & 15]; };
    return {fixed(fg), fixed(bg), false, false};
  }
  const int cga_fg = fg & 15;
  const int cga_bg = bg & 15;
  switch (depth) {
    case ColourDepth::full:
      break;
    case ColourDepth::sixteen:
      return {k_ansi[cga_fg], k_ansi[cga_bg], false, false};
    case ColourDepth::eight:
      // Only the foreground keeps its brightness, as bold: 12 on 9 becomes ANSI 1 on 4 with bold,
      // the same background as for 1.
      return {k_ansi[cga_fg & 7], k_ansi[cga_bg & 7], cga_fg >= 8, false};
    case ColourDepth::none:
      break;
  }
  // Equal luminance leaves the cell unreversed.
  return {-1, -1, false, luminance(cga_bg) > luminance(cga_fg)};
}

}  // namespace platform::terminal
