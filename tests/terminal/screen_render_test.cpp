// The emulated screens as terminal cells: placement, the text screen, and
// the graphics screens in Braille dots and quadrant blocks with their text.
#include "engine/backends/terminal/screen_render.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "engine/platform/cp437.h"
#include "engine/platform/font.h"

namespace platform::terminal {
namespace {

// The colour a cell shows over most of its area.
int main_colour(const Cell& cell) {
  return cell.ch == U'\u2588' ? cell.fg : cell.bg;
}

// Characters of grid row `row` from `column`, `count` of them, as UTF-8.
std::string row_text(const Grid& grid, int row, int column, int count) {
  std::string out;
  for (int c = column; c < column + count; ++c) append_utf8(out, grid.at(row, c).ch);
  return out;
}

void set_four_colour_pixel(Video& video, int x, int y, int value) {
  uint8_t& byte = video.memory()[line_offset(y) + x / 4];
  const int shift = 2 * (3 - x % 4);
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (value << shift));
}

TEST(Placement, GraphicsFillTheTerminalAt4To3AndTextIsCentred) {
  const struct {
    int columns, rows;
    Placement graphics;
  } cases[] = {
      {80, 25, {0, 0, 80, 25}},     // the smallest terminal: widened to 80 for text
      {100, 30, {0, 10, 80, 30}},   // still widened, centred
      {200, 60, {0, 20, 160, 60}},  // as tall as the terminal
      {300, 50, {0, 83, 133, 50}}, {120, 100, {27, 0, 120, 45}},  // as wide as the terminal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    EXPECT_EQ(graphics_placement(c.columns, c.rows), c.graphics);
  }
  EXPECT_EQ(text_placement(80, 25), (Placement{0, 0, 80, 25}));
  EXPECT_EQ(text_placement(101, 31), (Placement{3, 10, 80, 25}));
  EXPECT_TRUE(terminal_fits(80, 25));
  EXPECT_FALSE(terminal_fits(79, 40));
  EXPECT_FALSE(terminal_fits(132, 24));
}

TEST(TextScreen, CellsShowCodePage437InTheirColours) {
  Video video;
  video.set_colours(14, 1);
  video.locate(3, 5);
  video.print("A\xC9\x01\xFF\xB0");
  const Grid grid = render_text_screen(video);
  ASSERT_EQ(grid.columns(), 80);
  ASSERT_EQ(grid.rows(), 25);
  EXPECT_EQ(grid.at(2, 4), (Cell{U'A', 14, 1}));
  EXPECT_EQ(row_text(grid, 2, 4, 5), "A\u2554\u263A \u2591");
  EXPECT_EQ(grid.at(0, 0), (Cell{U' ', 7, 0}));
}

TEST(TwoColourScreen, TextCellsStayCharactersAndAreasBecomeDots) {
  Video video;
  video.set_two_colour_mode();
  video.locate(2, 3);
  video.print("two");
  video.fill_rectangle(0, 160, 639, 199, 1);
  const Grid grid = render_graphics_screen(video, 80, 25);
  EXPECT_EQ(row_text(grid, 1, 0, 6), "  two ");
  EXPECT_EQ(grid.at(1, 2), (Cell{U't', 15, 0}));
  EXPECT_EQ(grid.at(22, 10).ch, U'\u28FF');  // all eight dots
  EXPECT_EQ(grid.at(10, 10).ch, U' ');
}

TEST(TwoColourScreen, WordsStayWholeWhenScaledUp) {
  Video video;
  video.set_two_colour_mode();
  video.locate(2, 3);
  video.print("two");
  const Grid grid = render_graphics_screen(video, 160, 60);
  // Character row 2 starts at grid row 2, column 3 at grid column 4; the
  // word is written there in one piece and the rest of its area is blank.
  EXPECT_EQ(row_text(grid, 2, 3, 8), " two    ");
  EXPECT_EQ(row_text(grid, 3, 3, 8), "        ");
  EXPECT_EQ(row_text(grid, 1, 3, 8), "        ");
}

// A picture that happens to look like a letter stays dots; a line of text
// with blanks in it stays one line, its words as close as the program wrote
// them, at any size.
TEST(TwoColourScreen, OnlyWrittenTextBecomesCharacters) {
  Video video;
  video.set_two_colour_mode();
  const auto underline = glyph('_');
  for (int column = 0; column < 80; ++column) {
    for (int line = 0; line < 8; ++line)
      video.memory()[line_offset(8 * 10 + line) + column] = underline[line];
  }
  video.locate(25, 30);
  video.print(" [ Preview Complete! ] ");
  for (const auto& [columns, rows] : {std::pair{80, 25}, {120, 45}, {160, 60}}) {
    SCOPED_TRACE(testing::Message() << columns << " x " << rows);
    const Grid grid = render_graphics_screen(video, columns, rows);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column)
        EXPECT_NE(grid.at(row, column).ch, U'_') << row << ", " << column;
    }
    std::string text;
    for (int r = 0; r < rows; ++r) {
      std::string row_chars = row_text(grid, r, 0, columns);
      if (row_chars.find("Preview") != std::string::npos) text = row_chars;
    }
    EXPECT_NE(text.find(" [ Preview Complete! ] "), std::string::npos) << text;
  }
}

TEST(TwoColourScreen, GreyLevelsBecomeProportionalDotDensity) {
  Video video;
  video.set_two_colour_mode();
  // One pixel in eight lit, evenly: every fourth pixel of every second line.
  for (int y = 0; y < 200; y += 2) {
    for (int x = 0; x < 640; x += 4) video.set_pixel(x, y, 1);
  }
  const Grid grid = render_graphics_screen(video, 80, 25);
  int lit = 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const char32_t ch = grid.at(row, column).ch;
      if (ch != U' ') lit += std::popcount(static_cast<unsigned>(ch - 0x2800));
    }
  }
  EXPECT_EQ(lit, 80 * 25 * 8 / 8);
}

// In blocks, an edge is white quadrants on black, a thin line is kept
// however faint, and a dither is one flat tone of its mean grey (black and
// white only without colours).
TEST(TwoColourScreen, BlocksShowEdgesAndLinesAndDithersAsTones) {
  Video video;
  video.set_two_colour_mode();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Cells of 8 x 8 pixels at 80 x 25. Left quarter: white on its right
      // half; then a line one pixel high on black; then a half-lit
      // checkerboard; the right quarter white.
      const bool lit = x < 160   ? x % 8 >= 4
                       : x < 320 ? y % 8 == 1
                       : x < 480 ? (x + y) % 2 == 0
                                 : true;
      video.set_pixel(x, y, lit);
    }
  }
  const GraphicsStyle blocks{ColourDepth::full, true, true, true};
  const Grid grid = render_graphics_screen(video, 80, 25, blocks);
  const int grey = nearest_fixed_colour({128, 128, 128});
  for (int row = 0; row < 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(grid.at(row, 5), (Cell{U'\u2590', 15, 0}));   // right half
    EXPECT_EQ(grid.at(row, 30), (Cell{U'\u2580', 15, 0}));  // upper half
    EXPECT_EQ(grid.at(row, 50).ch, U' ');
    EXPECT_EQ(grid.at(row, 50).bg, grey);
    EXPECT_EQ(main_colour(grid.at(row, 70)), nearest_fixed_colour({255, 255, 255}));
  }
  const Grid mono = render_graphics_screen(video, 80, 25, {ColourDepth::none, true, true, true});
  EXPECT_TRUE(mono.at(10, 50).bg == 0 || mono.at(10, 50).bg == 15);
  EXPECT_EQ(mono.at(10, 5), (Cell{U'\u2590', 15, 0}));
  // Without blocks: Braille.
  const Grid braille = render_graphics_screen(video, 80, 25, {ColourDepth::full});
  EXPECT_GE(braille.at(10, 50).ch, U'\u2800');
  EXPECT_LE(braille.at(10, 50).ch, U'\u28FF');
}

TEST(FourColourScreen, QuadrantsInThePaletteColoursAndTextInWhite) {
  Video video;
  video.set_four_colour_mode();
  video.set_background_and_palette(8, 1);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) set_four_colour_pixel(video, x, y, x < 160 ? 1 : 2);
  }
  for (int y = 0; y < 4; ++y) {  // the top half of the first character cell white
    for (int x = 0; x < 8; ++x) set_four_colour_pixel(video, x, y, 3);
  }
  for (int y = 4; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) set_four_colour_pixel(video, x, y, 0);
  }
  video.locate(3, 2);
  video.print("four");
  const Grid grid = render_graphics_screen(video, 80, 25);
  EXPECT_EQ(grid.at(0, 0), (Cell{U'\u2580', 15, 8}));  // upper half block
  EXPECT_EQ(grid.at(0, 1), (Cell{U'\u2580', 15, 8}));
  // Blanks: light cyan, light magenta (a blank's foreground does not show).
  EXPECT_EQ(grid.at(10, 20).ch, U' ');
  EXPECT_EQ(grid.at(10, 20).bg, 11);
  EXPECT_EQ(grid.at(10, 60).ch, U' ');
  EXPECT_EQ(grid.at(10, 60).bg, 13);
  EXPECT_EQ(row_text(grid, 2, 2, 8), "four    ");
  EXPECT_EQ(grid.at(2, 2), (Cell{U'f', 15, 8}));
}

// A dither of two colours is shown as their mixture where the terminal has
// the colours for it, and as the nearer of the two where it has not.
TEST(FourColourScreen, DitherPatternsKeepTheirMixedTone) {
  Video video;
  video.set_four_colour_mode();  // palette 1 on black
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool even = (x + y) % 2 == 0;
      // Left: light cyan and light magenta; right: black and white.
      set_four_colour_pixel(video, x, y, x < 160 ? (even ? 1 : 2) : (even ? 0 : 3));
    }
  }
  const Rgb lavender{0xAA, 0xAA, 0xFF}, grey{0x7F, 0x7F, 0x7F};
  const Grid full = render_graphics_screen(video, 80, 25, {ColourDepth::full});
  for (int row = 0; row < 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(main_colour(full.at(row, 10)), nearest_fixed_colour(lavender));
    EXPECT_EQ(main_colour(full.at(row, 70)), nearest_fixed_colour(grey));
  }
  const Grid sixteen = render_graphics_screen(video, 80, 25, {ColourDepth::sixteen});
  EXPECT_TRUE(main_colour(sixteen.at(5, 10)) == 11 || main_colour(sixteen.at(5, 10)) == 13);
}

// A flat area is shown in its own colour, not in a near tone carried on
// from a mixed one before it on the row.
TEST(FourColourScreen, AFlatAreaAfterADitherIsItsOwnColour) {
  Video video;
  video.set_four_colour_mode();  // palette 1 on black: white is 3
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      set_four_colour_pixel(video, x, y, x < 16 && x % 2 == 0 && y % 2 == 0 ? 1 : 3);
  }
  const Grid grid = render_graphics_screen(video, 80, 25, {ColourDepth::full});
  const int white = nearest_fixed_colour(four_colour_rgb(video, 3));
  for (int row = 0; row < 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NE(main_colour(grid.at(row, 1)), white);  // the mixed tone
    for (int column = 5; column < 80; ++column)
      EXPECT_EQ(main_colour(grid.at(row, column)), white) << column;
  }
}

int lit_dots(const Grid& grid, int row0, int row1, int column0, int column1) {
  int lit = 0;
  for (int row = row0; row < row1; ++row) {
    for (int column = column0; column < column1; ++column) {
      const char32_t ch = grid.at(row, column).ch;
      if (ch >= 0x2800 && ch <= 0x28FF) lit += std::popcount(static_cast<unsigned>(ch - 0x2800));
    }
  }
  return lit;
}

// Without colours the four-colour screen is dots by brightness: black
// none, white all, light cyan (brightness 0.78) about as many in a hundred.
TEST(FourColourScreen, MonochromeTerminalsShowBrightnessAsDots) {
  Video video;
  video.set_four_colour_mode();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) set_four_colour_pixel(video, x, y, x < 80 ? 0 : x < 160 ? 1 : 3);
  }
  const Grid grid = render_graphics_screen(video, 80, 25, {ColourDepth::none});
  const int cell_dots = 8 * 25 * 20;  // a quarter of the screen
  EXPECT_EQ(lit_dots(grid, 0, 25, 0, 20), 0);
  EXPECT_NEAR(lit_dots(grid, 0, 25, 20, 40), cell_dots * 78 / 100, cell_dots / 16);
  EXPECT_EQ(lit_dots(grid, 0, 25, 40, 80), 2 * cell_dots);
}

// Console fonts have no Braille and no quadrant blocks: shades and the
// halves of code page 437 stand in for them.
TEST(GraphicsScreens, ConsoleFontsGetShadesAndHalfBlocks) {
  const GraphicsStyle console{ColourDepth::eight, false, false};
  const std::u32string allowed = U" \u2591\u2592\u2593\u2588\u2580\u2584\u258C\u2590";
  Video video;
  video.set_two_colour_mode();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) video.set_pixel(x, y, x < 320 ? (x + y) % 2 : y < 100);
  }
  Grid grid = render_graphics_screen(video, 80, 25, console);
  EXPECT_EQ(grid.at(5, 10).ch, U'\u2592');  // half the pixels lit: half shade
  EXPECT_EQ(grid.at(5, 60).ch, U'\u2588');
  EXPECT_EQ(grid.at(20, 60).ch, U' ');

  video.set_four_colour_mode();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) set_four_colour_pixel(video, x, y, (x / 3 + y / 5 * 7) % 4);
  }
  grid = render_graphics_screen(video, 80, 25, console);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column)
      EXPECT_NE(allowed.find(grid.at(row, column).ch), std::u32string::npos)
          << row << ", " << column;
  }
}

}  // namespace
}  // namespace platform::terminal
