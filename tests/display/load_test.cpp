// The load request: tables built byte for byte at their offsets, the view
// state reset, and what a later load keeps and resets.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using namespace layout;

Bytes bytes_at(const Buffer& buffer, std::size_t offset, std::size_t count) {
  return Bytes(buffer.data() + offset, buffer.data() + offset + count);
}

// The values are worked out by hand from what each table holds (each 2-bit
// group or bit of n written twice; the lit pixels of each pair of n); the
// offsets are written out here, apart from layout.h, as a check of it.
TEST(Load, BuildsTheSmallTablesAtTheirOffsets) {
  EngineRig rig;
  rig.load(plain_file({}));
  const struct {
    const char* name;
    std::size_t offset;
    Bytes bytes;
  } tables[] = {
      {"pair_double_table",
       336,
       {0, 5, 10, 15, 80, 85, 90, 95, 160, 165, 170, 175, 240, 245, 250, 255}},
      {"bit_double_table",
       368,
       {0, 3, 12, 15, 48, 51, 60, 63, 192, 195, 204, 207, 240, 243, 252, 255}},
      {"pair_count_nibble", 384, {0, 1, 1, 2, 16, 17, 17, 18, 16, 17, 17, 18, 32, 33, 33, 34}},
      {"mask_pair", 304, {0, 0, 0, 0}},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(bytes_at(*rig.bitmap, t.offset, t.bytes.size()), t.bytes);
  }
}

// A count of lit pixels in a block of 2 x 3 (0 to 6) gives a colour: 0 or 1
// colour 0, 2 or 3 colour 2, 4 colour 1, 5 or 6 colour 3. colour_high holds
// it in bits 3-2, colour_low in bits 1-0; entry 7 is never read.
TEST(Load, ColourTablesGiveEachCountItsColour) {
  EngineRig rig;
  rig.load(plain_file({}));
  const auto colour = [](int count) { return count < 2 ? 0 : count < 4 ? 2 : count == 4 ? 1 : 3; };
  for (int count = 0; count <= 6; ++count) {
    SCOPED_TRACE(count);
    EXPECT_EQ(rig.flag(400 + count), colour(count) << 2);
    EXPECT_EQ(rig.flag(408 + count), colour(count));
  }
  EXPECT_EQ(rig.flag(400 + 7), 255);
  EXPECT_EQ(rig.flag(408 + 7), 255);
}

// The masks of the five contrast levels are fixed data of the format, even
// line then odd line. A 0 bit drops the middle row's pixel: over the two
// lines (32 positions) the levels drop 0, 2, 4, 6 and 8.
TEST(Load, MaskTableHoldsTheFiveLevels) {
  EngineRig rig;
  rig.load(plain_file({}));
  EXPECT_EQ(bytes_at(*rig.bitmap, 308, 20),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0xFB, 0xFF, 0xFB, 0xFB,
                   0xBF, 0xBF, 0xEE, 0xFE, 0xFB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB}));
  for (int level = 0; level < 5; ++level) {
    int dropped = 0;
    for (uint8_t mask : bytes_at(*rig.bitmap, 308 + 4 * level, 4))
      dropped += 8 - std::popcount(mask);
    EXPECT_EQ(dropped, 2 * level) << "level " << level;
  }
}

TEST(Load, BuildsThe256EntryTables) {
  EngineRig rig;
  rig.load(plain_file({}));
  const Buffer& bb = *rig.bitmap;
  const struct {
    int b;
    uint8_t reversed, left, right;
    uint16_t pair_count;
  } cases[] = {
      {0x00, 0x00, 0x00, 0x00, 0x0000}, {0xFF, 0xFF, 0xFF, 0xFF, 0x2222},
      {0x80, 0x01, 0x80, 0x40, 0x1000}, {0x99, 0x99, 0xAA, 0x55, 0x1111},
      {0xF0, 0x0F, 0xF0, 0xF0, 0x2200}, {0x01, 0x80, 0x02, 0x01, 0x0001},
      {0x6C, 0x36, 0xAC, 0x5C, 0x1120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.b);
    EXPECT_EQ(bb[k_bit_reverse_table + c.b], c.reversed);
    EXPECT_EQ(bb[k_smooth_left_table + c.b], c.left);
    EXPECT_EQ(bb[k_smooth_right_table + c.b], c.right);
    EXPECT_EQ(read_u16(bb, k_pair_count_table + 2 * c.b), c.pair_count);
  }
}

TEST(Load, WritesTheViewRecordsFieldByField) {
  EngineRig rig;
  std::memset(rig.bitmap->data() + k_view, 0xEE, 48);
  rig.load(plain_file({}));
  // rows 720, top_row 1, row_bytes 72, left_offset 0, mode, level,
  // line_scratch, flips 0, window_bytes 72, reserved 0; little-endian.
  const Bytes view{0xD0, 0x02, 1, 0, 72, 0, 0, 0, 0, 0, 0, 0, 72, 0, 0, 0};
  const Bytes reset{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes_at(*rig.bitmap, k_view, 16), view);
  EXPECT_EQ(bytes_at(*rig.bitmap, k_portrait_view, 16), reset);
  EXPECT_EQ(bytes_at(*rig.bitmap, k_landscape_view, 16), reset);
  EXPECT_EQ(rig.flag(k_status), 0);
}

TEST(Load, SecondLoadStartsThePictureAgainAndKeepsTheTables) {
  EngineRig rig;
  const Bytes file = macbinary_file(pack_rows(sample_ink()));
  rig.load(file);
  rig.keys("ZLVHMI");
  ASSERT_EQ(rig.flag(k_smoothed), 1);
  ASSERT_EQ(rig.flag(k_landscape_shown), 1);
  // A load with request 2 does not build the tables: damage one to see.
  (*rig.bitmap)[k_bit_reverse_table + 1] = 0x33;
  rig.load(file, k_request_load);
  EXPECT_EQ(rig.flag(k_smoothed), 0);
  EXPECT_EQ(rig.flag(k_landscape_shown), 0);
  EXPECT_EQ(rig.flag(k_landscape_built), 0);
  const ViewState v = rig.view();
  EXPECT_EQ(v.mode, k_mode_normal);
  EXPECT_EQ(v.top_row, 1);
  EXPECT_EQ(v.flips, 0);
  EXPECT_EQ((*rig.bitmap)[k_bit_reverse_table + 1], 0x33);
  EngineRig fresh;
  fresh.load(file);
  EXPECT_EQ(rig.portrait_row(1)[0], fresh.portrait_row(1)[0]);
  EXPECT_TRUE(std::equal(rig.video->begin(), rig.video->end(), fresh.video->begin()));
}

TEST(Load, DrawsTheNormalViewAndNothingElse) {
  EngineRig rig;
  std::fill(rig.video->begin(), rig.video->end(), uint8_t{0x66});
  rig.load(macbinary_file(pack_rows(sample_ink())));
  // 16,000 visible bytes redrawn; the 192 unused bytes of each bank kept.
  for (int bank = 0; bank < 2; ++bank)
    for (int i = 8000; i < 8192; ++i) ASSERT_EQ((*rig.video)[bank * 8192 + i], 0x66);
  for (int y = 0; y < 200; ++y) {
    const auto line = rig.line(y);
    ASSERT_EQ(line[0], 0);
    ASSERT_TRUE(std::equal(line.begin() + 4, line.begin() + 76, rig.portrait_row(y + 1).begin()));
  }
}

}  // namespace
}  // namespace engine::test
