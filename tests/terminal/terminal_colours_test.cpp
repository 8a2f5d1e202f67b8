// The CGA colours in terminals of each colour depth.
#include "engine/backends/terminal/terminal_colours.h"

#include <gtest/gtest.h>

namespace platform::terminal {
namespace {

// CGA numbers carry blue in bit 0 and red in bit 2, terminal colours the reverse, so the 16 and 8
// colour cases swap those bits: 11 is 8 + 3 and becomes 8 + 6 = 14.
TEST(TerminalColours, EachDepthGetsItsNearestRendering) {
  const struct {
    const char* what;
    int fg, bg;
    ColourDepth depth;
    // In order: foreground, background, bold, reversed. With eight colours the foreground's bit 3
    // turns into bold (9 gives 4 and bold), while the background's is dropped; -1 stands where no
    // colour is set.
    TerminalStyle style;
  } cases[] = {
      {"256: light grey on blue", 7, 1, ColourDepth::full, {248, 19, false, false}},
      {"256: brown on dark grey", 6, 8, ColourDepth::full, {130, 240, false, false}},
      {"256: white on yellow", 15, 14, ColourDepth::full, {231, 227, false, false}},
      {"16: blue and red swap places", 1, 4, ColourDepth::sixteen, {4, 1, false, false}},
      {"16: light cyan on brown", 11, 6, ColourDepth::sixteen, {14, 3, false, false}},
      {"8: light blue is bold blue", 9, 3, ColourDepth::eight, {4, 6, true, false}},
      {"8: a bright background loses its brightness",
       0,
       11,
       ColourDepth::eight,
       {0, 6, false, false}},
      {"none: black on cyan is reversed", 0, 3, ColourDepth::none, {-1, -1, false, true}},
      {"none: grey on black is plain", 7, 0, ColourDepth::none, {-1, -1, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(terminal_style(c.fg, c.bg, c.depth), c.style);
  }
  // The argument is a number of colours; counts between these four are not pinned here.
  EXPECT_EQ(colour_depth(0), ColourDepth::none);
  EXPECT_EQ(colour_depth(8), ColourDepth::eight);
  EXPECT_EQ(colour_depth(16), ColourDepth::sixteen);
  EXPECT_EQ(colour_depth(256), ColourDepth::full);
}

}  // namespace
}  // namespace platform::terminal
