// The four modes that copy row bytes: which row each screen line shows,
// margins, the window with its wrap-around, blank lines, and the widened
// bytes of the double-wide modes, pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using namespace layout;

// Pixel 0 is the top bit of byte 0, so pixel 9 is bit 6 of byte 1.
bool bit(std::span<const uint8_t> bytes, int pixel) {
  return (bytes[pixel / 8] >> (7 - pixel % 8)) & 1;
}

// The screen line y of a view, worked out pixel by pixel from the rows.
Bytes expected_line(EngineRig& rig, bool landscape, const ViewState& v, int y) {
  Bytes line(80, 0);
  const bool half = v.mode == k_mode_half_vertical;
  const int k = v.top_row + (half ? 2 : 1) * y;
  if (y > 0 && k > v.rows) return line;
  const std::span<const uint8_t> row = landscape ? rig.landscape_row(k) : rig.portrait_row(k);
  // Source pixels are taken modulo the row length, which gives the wrap-around: 576 pixels in
  // portrait, 720 in landscape.
  const int row_pixels = 8 * v.row_bytes;
  for (int x = 0; x < 640; ++x) {
    bool lit = false;
    if (v.mode == k_mode_original_wide) {
      // Each source pixel is shown twice. At offset 34 the last one is 272 + 319 = 591, which
      // wraps to pixel 15.
      lit = bit(row, (8 * v.left_offset + x / 2) % row_pixels);
    } else if (v.mode == k_mode_enhanced_wide) {
      // Each source byte gives 16 pixels: pairs of pixels, each pair twice.
      const int s = x % 16;
      // For s from 0 to 3 the source pixels are 0, 1, 0, 1, and for 4 to 7 they are 2, 3, 2, 3.
      // For example, x = 21 has s = 5 and reads pixel 8 + 2 + 1 = 11 from the offset.
      lit = bit(row, (8 * v.left_offset + 8 * (x / 16) + 2 * (s / 4) + s % 2) % row_pixels);
    } else {
      // Portrait rows are 576 pixels wide, so 32 dark pixels on each side fill the 640. Landscape
      // has no margin.
      const int margin = landscape ? 0 : 32;
      if (x >= margin && x < margin + 8 * v.window_bytes)
        lit = bit(row, (8 * v.left_offset + x - margin) % row_pixels);
    }
    if (lit) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return line;
}

struct ViewCase {
  bool landscape;
  uint8_t mode;
  int top_row;
  int left_offset;
};

std::string describe(const ViewCase& c) {
  return std::string(c.landscape ? "landscape" : "portrait") + " mode " + std::to_string(c.mode) +
         " top " + std::to_string(c.top_row) + " left " + std::to_string(c.left_offset);
}

// The cases take in the first and last full screens, tops so low that blank lines follow, and
// offsets where the window runs over the end of a row.
TEST(Draw, EveryLineOfTheCopyModes) {
  const ViewCase cases[] = {
      {false, k_mode_normal, 1, 0},          {false, k_mode_normal, 1, 8},
      {false, k_mode_normal, 719, 0},        {false, k_mode_normal, 521, 70},
      {false, k_mode_normal, 601, 0},        {false, k_mode_half_vertical, 1, 0},
      {false, k_mode_half_vertical, 321, 0}, {false, k_mode_half_vertical, 601, 36},
      {false, k_mode_half_vertical, 719, 2}, {false, k_mode_original_wide, 1, 0},
      {false, k_mode_original_wide, 1, 34},  {false, k_mode_original_wide, 700, 32},
      {false, k_mode_enhanced_wide, 1, 0},   {false, k_mode_enhanced_wide, 101, 40},
      {false, k_mode_enhanced_wide, 1, 70},  {true, k_mode_normal, 1, 0},
      {true, k_mode_normal, 377, 12},        {true, k_mode_normal, 575, 88},
      {true, k_mode_half_vertical, 177, 30}, {true, k_mode_half_vertical, 1, 10},
      {true, k_mode_original_wide, 1, 60},   {true, k_mode_enhanced_wide, 301, 88},
      {true, k_mode_normal, 1, 10},
  };
  EngineRig rig;
  rig.load(macbinary_file(pack_rows(sample_ink(11))));
  rig.key('L');  // build the landscape view, then back
  rig.key('L');
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(describe(c));
    if ((rig.flag(k_landscape_shown) == 1) != c.landscape) rig.key('L');
    // Read the view only after L may have switched it, since rows, row_bytes and window_bytes
    // differ between the two orientations.
    ViewState v = rig.view();
    v.mode = c.mode;
    v.top_row = static_cast<int16_t>(c.top_row);
    v.left_offset = static_cast<int16_t>(c.left_offset);
    rig.set_view(v);
    // Old screen contents must not pass for drawn ones: margins and blank lines have to be written
    // as zeros over this pattern.
    std::fill(rig.video->begin(), rig.video->end(), uint8_t{0x5A});
    ASSERT_EQ(rig.key('D'), k_status_done);
    for (int y = 0; y < 200; ++y) {
      const auto line = rig.line(y);
      ASSERT_EQ(line, expected_line(rig, c.landscape, v, y)) << "line " << y;
    }
  }
}

// Checks chosen lines directly against the row bytes, without expected_line(). The + 4 skips the
// 32-pixel portrait margin.
TEST(Draw, LinesOfTheEdgeCases) {
  EngineRig rig;
  rig.load(macbinary_file(pack_rows(sample_ink(12))));
  ViewState v = rig.view();
  v.top_row = 719;
  rig.set_view(v);
  rig.key('D');
  EXPECT_TRUE(std::equal(rig.portrait_row(719).begin(), rig.portrait_row(719).end(),
                         rig.line(0).begin() + 4));
  EXPECT_TRUE(std::equal(rig.portrait_row(720).begin(), rig.portrait_row(720).end(),
                         rig.line(1).begin() + 4));
  for (int y = 2; y < 200; ++y) EXPECT_EQ(rig.line(y), Bytes(80, 0)) << y;

  // Original double-wide at 34: row bytes 34 to 71, then 0 and 1.
  v.top_row = 1;
  // The 38 bytes from 34 to 71 fill screen bytes 0 to 75, so row byte 0 lands at 76 and row byte 1
  // ends at 79. Each source byte gives two screen bytes, the high half first, looked up by its
  // 4-bit value.
  v.left_offset = 34;
  v.mode = k_mode_original_wide;
  rig.set_view(v);
  rig.key('D');
  const auto row = rig.portrait_row(1);
  const auto line = rig.line(0);
  EXPECT_EQ(line[0], (*rig.bitmap)[k_bit_double_table + row[34] / 16]);
  EXPECT_EQ(line[76], (*rig.bitmap)[k_bit_double_table + row[0] / 16]);
  EXPECT_EQ(line[79], (*rig.bitmap)[k_bit_double_table + row[1] % 16]);
}

// Ink is the inverse of the screen, so 0x7F lights only the first pixel. T doubles it to 11, which
// is 0xC0. H repeats the pair 10 as 1010, which is 0xA0.
TEST(Draw, OneLitPixelWidened) {
  struct Case {
    char key;
    Bytes screen;
  } cases[] = {{'T', {0xC0, 0x00}}, {'H', {0xA0, 0x00}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EngineRig rig;
    Bytes ink(k_bitmap_bytes, 0xFF);  // all dark ...
    ink[0] = 0x7F;                    // ... but the first pixel
    rig.load(macbinary_file(pack_rows(ink)));
    rig.key(c.key);
    const Bytes line = rig.line(0);
    EXPECT_EQ(Bytes(line.begin(), line.begin() + 2), c.screen);
    EXPECT_EQ(line[2], 0);
  }
}

}  // namespace
}  // namespace engine::test
