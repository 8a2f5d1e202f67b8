// Smart and colorization: the vote and the colour of every pixel against a
// pixel-by-pixel reading of the rules, the masks of the five levels, and
// the row used above row 1.
#include <gtest/gtest.h>

#include <string>

#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using namespace layout;

bool bit(std::span<const uint8_t> bytes, int pixel) {
  return (bytes[pixel / 8] >> (7 - pixel % 8)) & 1;
}

struct Neighbours {
  std::span<const uint8_t> above, at, below;
};

Neighbours neighbours(EngineRig& rig, bool landscape, int k) {
  auto row = [&](int r) -> std::span<const uint8_t> {
    return landscape ? rig.landscape_row(r) : rig.portrait_row(r);
  };
  // At top_row 1 the row above the picture is a copy of row 1.
  return {row(k > 1 ? k - 1 : 1), row(k), row(k + 1)};
}

// Pixel x of the window (from 0) of a line: above, masked middle, below.
struct Column {
  bool a, b, c;
};

Column column(const Neighbours& n, const ViewState& v, int y, int x, const uint8_t* masks) {
  const int pixel = (8 * v.left_offset + x) % (8 * v.row_bytes);
  const uint8_t mask = masks[4 * v.level + 2 * (y % 2) + (x / 8) % 2];
  const bool m = (mask >> (7 - x % 8)) & 1;
  return {bit(n.above, pixel), bit(n.at, pixel) && m, bit(n.below, pixel)};
}

Bytes expected_smart(EngineRig& rig, bool landscape, const ViewState& v, int y) {
  Bytes line(80, 0);
  const int k = v.top_row + 2 * y;
  if (y > 0 && k > v.rows) return line;
  const Neighbours n = neighbours(rig, landscape, k);
  const int margin = landscape ? 0 : 4;
  for (int x = 0; x < 8 * v.window_bytes; ++x) {
    const Column p = column(n, v, y, x, rig.bitmap->data() + k_mask_table);
    if ((p.a && p.c) || (p.b && (p.a || p.c)))
      line[margin + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return line;
}

int colour_of(int lit) {
  static const int k_colours[] = {0, 0, 2, 2, 1, 3, 3};
  return k_colours[lit];
}

Bytes expected_colour(EngineRig& rig, bool landscape, const ViewState& v, int y) {
  Bytes line(80, 0);
  const int k = v.top_row + 2 * y;
  if (y > 0 && k > v.rows) return line;
  const Neighbours n = neighbours(rig, landscape, k);
  const int margin = landscape ? 0 : 4;
  for (int block = 0; block < 4 * v.window_bytes; ++block) {
    int lit = 0;
    for (int x = 2 * block; x < 2 * block + 2; ++x) {
      const Column p = column(n, v, y, x, rig.bitmap->data() + k_mask_table);
      lit += p.a + p.b + p.c;
    }
    line[margin + block / 4] |= static_cast<uint8_t>(colour_of(lit) << (6 - 2 * (block % 4)));
  }
  return line;
}

struct ViewCase {
  bool landscape;
  uint8_t mode;
  uint8_t level;
  int top_row;
  int left_offset;
};

TEST(SmartAndColour, EveryLineAtEveryLevel) {
  std::vector<ViewCase> cases;
  for (uint8_t mode : {k_mode_smart, k_mode_colour})
    for (uint8_t level = 0; level < 5; ++level) {
      cases.push_back({false, mode, level, 1, 0});
      cases.push_back({false, mode, level, 321, 10});
      cases.push_back({true, mode, level, 1, 84});
    }
  cases.push_back({false, k_mode_smart, 2, 601, 70});
  cases.push_back({false, k_mode_colour, 3, 719, 2});
  cases.push_back({true, k_mode_colour, 1, 177, 0});
  cases.push_back({true, k_mode_smart, 4, 575, 88});

  EngineRig rig;
  rig.load(macbinary_file(pack_rows(sample_ink(21))));
  rig.keys("LL");
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(std::string(c.landscape ? "landscape" : "portrait") + " mode " +
                 std::to_string(c.mode) + " level " + std::to_string(c.level) + " top " +
                 std::to_string(c.top_row) + " left " + std::to_string(c.left_offset));
    if ((rig.flag(k_landscape_shown) == 1) != c.landscape) rig.key('L');
    ViewState v = rig.view();
    v.mode = c.mode;
    v.level = c.level;
    v.top_row = static_cast<int16_t>(c.top_row);
    v.left_offset = static_cast<int16_t>(c.left_offset);
    rig.set_view(v);
    ASSERT_EQ(rig.key('D'), k_status_done);
    for (int y = 0; y < 200; ++y) {
      const Bytes expected = c.mode == k_mode_smart ? expected_smart(rig, c.landscape, v, y)
                                                    : expected_colour(rig, c.landscape, v, y);
      ASSERT_EQ(rig.line(y), expected) << "line " << y;
    }
    EXPECT_EQ(Bytes(rig.bitmap->data() + k_mask_pair, rig.bitmap->data() + k_mask_pair + 4),
              Bytes(rig.bitmap->data() + k_mask_table + 4 * c.level,
                    rig.bitmap->data() + k_mask_table + 4 * c.level + 4));
  }
}

// A dark picture with three rows to set: the rows above, at and below
// screen line 1 at top_row 1 (rows 2, 3 and 4).
class ThreeRows : public ::testing::Test {
 protected:
  void draw(uint8_t above, uint8_t at, uint8_t below, const char* keys) {
    Bytes lit(k_bitmap_bytes, 0);
    std::fill_n(lit.begin() + 1 * k_row_bytes, k_row_bytes, above);
    std::fill_n(lit.begin() + 2 * k_row_bytes, k_row_bytes, at);
    std::fill_n(lit.begin() + 3 * k_row_bytes, k_row_bytes, below);
    rig.load(macbinary_file(pack_rows(ink_from_lit(lit))));
    rig.keys(keys);
  }
  uint8_t screen_byte(int i) { return rig.line(1)[4 + i]; }
  EngineRig rig;
};

TEST_F(ThreeRows, SmartVotes) {
  const struct {
    const char* name;
    uint8_t above, at, below, shown;
  } cases[] = {
      {"a lone lit row vanishes", 0x00, 0xFF, 0x00, 0x00},
      {"a dark row between lit ones is lit", 0xFF, 0x00, 0xFF, 0xFF},
      {"a line stays where a neighbour is lit", 0x0F, 0xFF, 0x00, 0x0F},
      {"majority per pixel", 0xCC, 0xAA, 0xF0, 0xE8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    draw(c.above, c.at, c.below, "S");
    EXPECT_EQ(screen_byte(0), c.shown);
    EXPECT_EQ(screen_byte(71), c.shown);
  }
}

TEST_F(ThreeRows, SmartLevel4DropsTheMiddleRowAtFourPositions) {
  // Screen line 1 is odd (masks BB BB); line 2, even, uses EE EE.
  draw(0xFF, 0xFF, 0x00, "SSSSS");
  EXPECT_EQ(rig.view().level, 4);
  EXPECT_EQ(screen_byte(0), 0xBB);
  EXPECT_EQ(screen_byte(1), 0xBB);
  // Line 2 shows row 5 between rows 4 and 6.
  Bytes lit(k_bitmap_bytes, 0);
  std::fill_n(lit.begin() + 3 * k_row_bytes, 3 * k_row_bytes, 0xFF);  // rows 4 to 6
  rig.load(macbinary_file(pack_rows(ink_from_lit(lit))));
  rig.keys("SSSSS");
  EXPECT_EQ(rig.line(2)[4], 0xFF);  // above and below lit: lit whatever the mask
  std::fill_n(lit.begin() + 5 * k_row_bytes, k_row_bytes, 0x00);  // row 6 dark
  rig.load(macbinary_file(pack_rows(ink_from_lit(lit))));
  rig.keys("SSSSS");
  EXPECT_EQ(rig.line(2)[4], 0xEE);  // pixels 3 and 7 need both neighbours
  EXPECT_EQ(rig.line(2)[5], 0xEE);  // pixels 11 and 15
}

TEST_F(ThreeRows, ColourCountsTheLitPixelsOfEachBlock) {
  const struct {
    const char* name;
    uint8_t above, at, below;
    uint8_t shown;
  } cases[] = {
      {"six lit: colour 3", 0xFF, 0xFF, 0xFF, 0xFF},
      {"none lit: colour 0", 0x00, 0x00, 0x00, 0x00},
      {"one lit: colour 0", 0x80, 0x00, 0x00, 0x00},
      {"two lit: colour 2", 0xC0, 0x00, 0x00, 0x80},
      {"three lit: colour 2", 0xC0, 0x40, 0x00, 0x80},
      {"four lit: colour 1", 0xC0, 0xC0, 0x00, 0x40},
      {"five lit: colour 3", 0xC0, 0xC0, 0x80, 0xC0},
      {"four blocks: 6, 4, 2 and 1 lit", 0xFE, 0xF0, 0xC0, 0xD8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    draw(c.above, c.at, c.below, "P");
    EXPECT_EQ(screen_byte(0), c.shown);
  }
}

TEST_F(ThreeRows, ColourLineOfThePortraitHasMarginsOfColour0) {
  draw(0xFF, 0xFF, 0xFF, "P");
  const auto line = rig.line(1);
  EXPECT_EQ(Bytes(line.begin(), line.begin() + 4), Bytes(4, 0));
  EXPECT_EQ(Bytes(line.begin() + 4, line.begin() + 76), Bytes(72, 0xFF));
  EXPECT_EQ(Bytes(line.begin() + 76, line.end()), Bytes(4, 0));
}

TEST_F(ThreeRows, RowOneStandsInForTheRowAboveIt) {
  // Row 1 dark, row 2 lit: line 0 votes over rows 1, 1 and 2, so it is
  // dark; an all-lit row above the picture would have made it lit.
  Bytes lit(k_bitmap_bytes, 0);
  std::fill_n(lit.begin() + k_row_bytes, k_row_bytes, 0xFF);
  rig.load(macbinary_file(pack_rows(ink_from_lit(lit))));
  rig.key('S');
  EXPECT_EQ(rig.line(0)[4], 0x00);
  rig.key('P');
  EXPECT_EQ(rig.line(0)[4], 0xAA);  // two of six lit in each block: colour 2
  // Row 1 lit, row 2 dark: rows 1, 1 and 2 give lit.
  std::fill_n(lit.begin(), k_row_bytes, 0xFF);
  std::fill_n(lit.begin() + k_row_bytes, k_row_bytes, 0x00);
  rig.load(macbinary_file(pack_rows(ink_from_lit(lit))));
  rig.key('S');
  EXPECT_EQ(rig.line(0)[4], 0xFF);
  rig.key('P');
  EXPECT_EQ(rig.line(0)[4], 0x55);  // four of six lit: colour 1
}

}  // namespace
}  // namespace engine::test
