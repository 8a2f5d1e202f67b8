#include "engine/platform/video.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/platform/font.h"

namespace platform {
namespace {

TEST(VideoLayout, LinesInterleaveInTwoBanks) {
  const struct {
    int y, offset;
  } cases[] = {{0, 0}, {1, 8192}, {2, 80}, {3, 8272}, {198, 7920}, {199, 16112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(line_offset(c.y), c.offset);
  }
  EXPECT_EQ(text_cell_offset(1, 1), 0);
  EXPECT_EQ(text_cell_offset(1, 80), 158);
  EXPECT_EQ(text_cell_offset(24, 80), 3838);
  EXPECT_EQ(text_cell_offset(25, 80), 3998);
}

TEST(VideoText, PrintWritesCharacterAndAttributeAndWraps) {
  Video video;
  video.set_colours(0, 3);
  video.locate(2, 79);
  video.print("abc");
  EXPECT_EQ(video.char_at(2, 79), 'a');
  EXPECT_EQ(video.attribute_at(2, 79), 0x30);
  EXPECT_EQ(video.char_at(2, 80), 'b');
  EXPECT_EQ(video.char_at(3, 1), 'c');
  EXPECT_EQ(video.cursor_row(), 3);
  EXPECT_EQ(video.cursor_column(), 2);
}

TEST(VideoText, WritingPastTheBottomRowScrollsUp) {
  Video video;
  video.locate(1, 1);
  video.print("top");
  video.locate(25, 1);
  video.print("bottom");
  video.new_line();
  EXPECT_EQ(video.char_at(1, 1), ' ');  // "top" scrolled away
  EXPECT_EQ(video.char_at(24, 1), 'b');
  EXPECT_EQ(video.char_at(25, 1), ' ');
  EXPECT_EQ(video.cursor_row(), 25);
  // The last cell of the screen scrolls it too, as soon as it is written.
  video.locate(25, 80);
  video.print("x");
  EXPECT_EQ(video.char_at(24, 80), 'x');
}

TEST(VideoText, ModeSetsAndClearsBlankTheScreen) {
  Video video;
  video.print("hello");
  video.set_colours(1, 3);
  video.clear_screen();
  EXPECT_EQ(video.char_at(1, 1), ' ');
  EXPECT_EQ(video.attribute_at(1, 1), 0x31);
  video.set_text_mode();
  EXPECT_EQ(video.attribute_at(1, 1), 0x07);
  video.set_two_colour_mode();
  for (uint8_t b : video.memory()) ASSERT_EQ(b, 0);
  EXPECT_EQ(video.mode(), ScreenMode::two_colour);
}

TEST(VideoGraphics, PixelsAreClippedAndLaidOutMsbFirst) {
  Video video;
  video.set_two_colour_mode();
  video.set_pixel(0, 0, 1);
  video.set_pixel(9, 1, 1);
  video.set_pixel(-1, 0, 1);
  video.set_pixel(640, 0, 1);
  video.set_pixel(0, 200, 1);
  video.set_pixel(5, -3, 1);
  EXPECT_EQ(video.memory()[0], 0x80);
  EXPECT_EQ(video.memory()[8192 + 1], 0x40);
  EXPECT_EQ(video.pixel(9, 1), 1);
  int lit = 0;
  for (uint8_t b : video.memory()) lit += __builtin_popcount(b);
  EXPECT_EQ(lit, 2);
  video.set_pixel(0, 0, 0);
  EXPECT_EQ(video.memory()[0], 0);
}

TEST(VideoGraphics, LinesRectanglesRowsAndCopies) {
  Video video;
  video.set_two_colour_mode();
  video.horizontal_line(-5, 12, 3, 1);  // pixels 0..12
  EXPECT_EQ(video.memory()[line_offset(3)], 0xFF);
  EXPECT_EQ(video.memory()[line_offset(3) + 1], 0xF8);
  video.fill_rectangle(0, 10, 639, 12, 1);
  video.fill_rectangle(4, 11, 11, 11, 0);
  std::array<uint8_t, 2> row{};
  video.read_row(0, 11, row);
  EXPECT_EQ(row[0], 0xF0);
  EXPECT_EQ(row[1], 0x0F);
  video.read_row(4, 11, row);  // unaligned stretch
  EXPECT_EQ(row[0], 0x00);
  EXPECT_EQ(row[1], 0xFF);
  video.read_row(632, 11, row);  // runs off the right edge
  EXPECT_EQ(row[0], 0xFF);
  EXPECT_EQ(row[1], 0x00);
  video.copy_row(11, 0);
  EXPECT_EQ(video.memory()[0], 0xF0);
}

TEST(VideoGraphics, TextGoesByCharacterCells) {
  Video video;
  video.set_two_colour_mode();
  video.locate(2, 3);
  video.print("A");
  const auto a = glyph('A');
  for (int line = 0; line < 8; ++line) {
    EXPECT_EQ(video.memory()[line_offset(8 + line) + 2], a[line]) << line;
  }
  EXPECT_EQ(video.cursor_column(), 4);

  video.set_four_colour_mode();
  EXPECT_EQ(video.columns(), 40);
  video.locate(1, 40);
  video.print(std::string(1, static_cast<char>(219)));  // full block: colour 3 across
  EXPECT_EQ(video.memory()[78], 0xFF);
  EXPECT_EQ(video.memory()[79], 0xFF);
  EXPECT_EQ(video.cursor_row(), 2);
  EXPECT_EQ(video.cursor_column(), 1);
}

// A backend shows as characters only the cells that the text routine wrote
// and that still hold that glyph.
TEST(VideoGraphics, RemembersWhereTextWasWrittenUntilDrawnOver) {
  Video video;
  video.set_two_colour_mode();
  video.locate(3, 5);
  video.print("Hi there");
  EXPECT_EQ(video.text_written_at(3, 5), uint8_t{'H'});
  EXPECT_EQ(video.text_written_at(3, 7), uint8_t{' '});  // a written blank is text too
  EXPECT_EQ(video.text_written_at(3, 4), std::nullopt);
  EXPECT_EQ(video.text_written_at(0, 1), std::nullopt);  // off the screen
  // Pixels drawn over a letter make it picture; the same glyph drawn as
  // pixels where no text was written is picture as well.
  video.set_pixel(8 * 5 + 1, 8 * 2 + 7, 1);
  EXPECT_EQ(video.text_written_at(3, 6), std::nullopt);
  const auto a = glyph('A');
  for (int line = 0; line < 8; ++line) video.memory()[line_offset(80 + line) + 9] = a[line];
  EXPECT_EQ(video.text_written_at(11, 10), std::nullopt);

  // Scrolling moves the text up with its pixels; clearing forgets it.
  video.locate(25, 1);
  video.print("x");
  video.new_line();
  EXPECT_EQ(video.text_written_at(24, 1), uint8_t{'x'});
  EXPECT_EQ(video.text_written_at(2, 5), uint8_t{'H'});
  EXPECT_EQ(video.text_written_at(25, 1), std::nullopt);
  video.clear_screen();
  EXPECT_EQ(video.text_written_at(2, 5), std::nullopt);

  video.set_four_colour_mode();
  video.locate(1, 40);
  video.print("Q");
  EXPECT_EQ(video.text_written_at(1, 40), uint8_t{'Q'});
  EXPECT_EQ(video.text_written_at(1, 41), std::nullopt);
  video.set_two_colour_mode();
  EXPECT_EQ(video.text_written_at(1, 40), std::nullopt);
  video.set_text_mode();
  video.print("t");
  EXPECT_EQ(video.text_written_at(1, 1), std::nullopt);  // the text screen has char_at
}

TEST(Font, ComesFromTheConsoleFontInCodePage437Order) {
  for (uint8_t b : glyph(' ')) EXPECT_EQ(b, 0);
  for (uint8_t b : glyph(219)) EXPECT_EQ(b, 0xFF);  // full block
  int lit_a = 0;
  for (uint8_t b : glyph('A')) lit_a += __builtin_popcount(b);
  EXPECT_GT(lit_a, 8);
  // The three glyphs of code page 437 that differ from 865 were patched in:
  // the cent sign, unlike the slashed o, has a vertical stroke on top.
  EXPECT_NE(glyph(155)[0] | glyph(155)[1], 0);
}

}  // namespace
}  // namespace platform
