// Flip, mirror, the landscape view and smoothing: the bitmaps they leave,
// the positions they keep, and each orientation's own state.
#include <gtest/gtest.h>

#include <string>

#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using namespace layout;

// Presses the keys that flip, mirror, turn and smooth a sample picture, and compares the resulting
// bitmaps with ones computed here by plain, slow loops. The fixture loads the picture and keeps a
// copy of the portrait bitmap before any key, which later checks use as the starting point. The
// helpers turned, flipped and mirrored work on copies and are combined to predict what a sequence
// of keys leaves. The position tests set the view directly through place, then read back where the
// key moved it.
class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.load(macbinary_file(pack_rows(sample_ink(5))));
    original = portrait();
  }
  Bytes portrait() {
    return Bytes(rig.bitmap->data() + k_bitmap, rig.bitmap->data() + k_bitmap + k_bitmap_bytes);
  }
  // The landscape bitmap lies in rig.file, at the same offset as the portrait in rig.bitmap. Both
  // helpers return copies, so a bitmap taken before a key can be compared with the one after it.
  Bytes landscape() {
    return Bytes(rig.file->data() + k_bitmap, rig.file->data() + k_bitmap + k_bitmap_bytes);
  }
  // Starts from the current view, so the fields not named here are written back as they were.
  void place(int top_row, int left_offset, uint8_t mode) {
    ViewState v = rig.view();
    v.top_row = static_cast<int16_t>(top_row);
    v.left_offset = static_cast<int16_t>(left_offset);
    v.mode = mode;
    rig.set_view(v);
  }
  EngineRig rig;
  Bytes original;
};

// The picture turned a quarter turn counterclockwise, from the pixel rule:
// landscape pixel (R, X) is portrait pixel (column 575 - R, row X).
Bytes turned(const Bytes& portrait) {
  // The turned picture has 576 rows of 90 bytes, as many bytes in all as 720 rows of 72.
  Bytes out(k_bitmap_bytes, 0);
  for (int r = 0; r < 576; ++r)
    for (int x = 0; x < 720; ++x) {
      const int column = 575 - r;
      if ((portrait[x * 72 + column / 8] >> (7 - column % 8)) & 1)
        out[r * 90 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  return out;
}

// Moves whole rows, so the order of bytes and bits within a row stays. Doing it twice gives the
// input back.
Bytes flipped(const Bytes& bitmap, int rows, int row_bytes) {
  Bytes out(bitmap.size());
  for (int r = 0; r < rows; ++r)
    std::copy_n(bitmap.begin() + r * row_bytes, row_bytes,
                out.begin() + (rows - 1 - r) * row_bytes);
  return out;
}

// Goes pixel by pixel, since reversing only the bytes would leave the bits inside each one in
// their old order. In a row of 72 bytes, pixel 0 goes to pixel 575: byte 71, mask 0x01.
Bytes mirrored(const Bytes& bitmap, int rows, int row_bytes) {
  Bytes out(bitmap.size(), 0);
  const int width = 8 * row_bytes;
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < width; ++x)
      if ((bitmap[r * row_bytes + x / 8] >> (7 - x % 8)) & 1) {
        const int m = width - 1 - x;
        out[r * row_bytes + m / 8] |= static_cast<uint8_t>(0x80 >> (m % 8));
      }
  return out;
}

// Row r becomes row 721 - r, so the last row shown becomes the new top. With 200 rows on screen
// the new top is 522 - top_row: 301 gives 221. Half-vertical, Smart and colorization cover 400
// rows, which makes it 322 - top_row: 101 gives 221. A result below 1, as from 523 in normal mode,
// becomes 1.
TEST_F(TransformTest, FlipKeepsTheSameStretchOnScreen) {
  const struct {
    const char* name;
    uint8_t mode;
    int top_row, expected;
  } cases[] = {
      {"normal from 1", k_mode_normal, 1, 521},
      {"normal from 521", k_mode_normal, 521, 1},
      {"normal from 301", k_mode_normal, 301, 221},
      {"normal past the last screen", k_mode_normal, 601, 1},
      {"normal, one row past", k_mode_normal, 523, 1},
      {"half-vertical from 1", k_mode_half_vertical, 1, 321},
      {"Smart from 101", k_mode_smart, 101, 221},
      {"colorization from 323", k_mode_colour, 323, 1},
      {"double-wide from 1", k_mode_original_wide, 1, 521},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.top_row, 0, c.mode);
    rig.key('I');
    EXPECT_EQ(rig.view().top_row, c.expected);
    rig.key('I');  // back to the original bitmap
  }
  EXPECT_EQ(portrait(), original);
}

TEST_F(TransformTest, FlipTwiceRestoresBitmapAndPosition) {
  rig.key('I');
  EXPECT_EQ(portrait(), flipped(original, 720, 72));
  EXPECT_EQ(rig.view().top_row, 521);
  EXPECT_EQ(rig.view().flips, k_flip_top_bottom);
  rig.key('I');
  EXPECT_EQ(portrait(), original);
  EXPECT_EQ(rig.view().top_row, 1);
  EXPECT_EQ(rig.view().flips, 0);
}

// The new offset is 72 - left - bytes shown, wrapped into 0 to 71. Normal mode shows all 72 bytes,
// so 10 gives -10, which wraps to 62. The double-wide modes show 40: 0 gives 32, and 40 gives -8,
// which wraps to 64.
TEST_F(TransformTest, MirrorKeepsTheSameBytesOnScreen) {
  const struct {
    const char* name;
    uint8_t mode;
    int left, expected;
  } cases[] = {
      {"normal keeps 0", k_mode_normal, 0, 0},
      {"normal from 10", k_mode_normal, 10, 62},
      {"original double-wide from 0", k_mode_original_wide, 0, 32},
      {"enhanced double-wide from 40 wraps", k_mode_enhanced_wide, 40, 64},
      {"Smart from 70", k_mode_smart, 70, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    place(1, c.left, c.mode);
    rig.key('M');
    EXPECT_EQ(rig.view().left_offset, c.expected);
    // The second mirror undoes the first, so that each case starts from the original bitmap and
    // the comparison after the loop holds.
    rig.key('M');
  }
  EXPECT_EQ(portrait(), original);
  rig.key('M');
  EXPECT_EQ(portrait(), mirrored(original, 720, 72));
  EXPECT_EQ(rig.view().flips, k_flip_left_right);
  rig.key('I');
  EXPECT_EQ(rig.view().flips, k_flip_left_right | k_flip_top_bottom);
}

TEST_F(TransformTest, FirstLandscapeViewIsTurnedAndOpensOnItsLastRows) {
  EXPECT_EQ(rig.key('L'), k_status_done);
  const ViewState v = rig.view();
  EXPECT_EQ(v.rows, 576);
  EXPECT_EQ(v.row_bytes, 90);
  EXPECT_EQ(v.window_bytes, 80);
  // The last 200 of 576 rows begin at 576 - 200 + 1 = 377.
  EXPECT_EQ(v.top_row, 377);
  EXPECT_EQ(v.left_offset, 0);
  EXPECT_EQ(v.mode, k_mode_normal);
  EXPECT_EQ(v.flips, 0);
  EXPECT_EQ(rig.flag(k_landscape_shown), 1);
  EXPECT_EQ(rig.flag(k_landscape_built), 1);
  EXPECT_EQ(landscape(), turned(original));
  EXPECT_EQ(portrait(), original);
  EXPECT_TRUE(
      std::equal(rig.bitmap->data() + 512, rig.bitmap->data() + 2048, rig.file->data() + 512));
  // Landscape line y shows its row 377 + y, edge to edge.
  EXPECT_EQ(rig.line(0),
            Bytes(rig.landscape_row(377).begin(), rig.landscape_row(377).begin() + 80));
}

TEST(LandscapeCorners, TopCornersOfThePortrait) {
  Bytes lit(k_bitmap_bytes, 0);
  lit[0] = 0x80;   // top-left pixel
  lit[71] = 0x01;  // top-right pixel
  EngineRig rig;
  rig.load(macbinary_file(pack_rows(ink_from_lit(lit))));
  rig.key('L');
  EXPECT_TRUE(rig.landscape_pixel(575, 0));  // bottom-left
  EXPECT_TRUE(rig.landscape_pixel(0, 0));    // top-left
  int lit_pixels = 0;
  for (int r = 0; r < 576; ++r)
    for (int x = 0; x < 720; ++x) lit_pixels += rig.landscape_pixel(r, x);
  // The count shows that no other pixel was lit besides the two corners.
  EXPECT_EQ(lit_pixels, 2);
  // On screen (rows 377 to 576) the bottom-left pixel is line 199, pixel 0.
  EXPECT_EQ(rig.line(199)[0], 0x80);
}

TEST_F(TransformTest, EachOrientationKeepsItsOwnState) {
  rig.keys("V");
  rig.extended(scan::page_down);
  rig.keys("L");  // landscape: normal at 377
  rig.keys("V");
  rig.extended(scan::home);
  rig.extended(scan::right);
  rig.keys("L");  // portrait: half-vertical at 21
  EXPECT_EQ(rig.view().mode, k_mode_half_vertical);
  EXPECT_EQ(rig.view().top_row, 21);
  EXPECT_EQ(rig.view().rows, 720);
  // N changes the portrait's mode just before the switch, so finding half-vertical here shows that
  // the landscape view did not take it over.
  rig.keys("NL");  // landscape again: half-vertical at 1, left 2
  EXPECT_EQ(rig.view().mode, k_mode_half_vertical);
  EXPECT_EQ(rig.view().top_row, 1);
  EXPECT_EQ(rig.view().left_offset, 2);
  // A flip in the landscape view changes only the landscape bitmap.
  const Bytes before = landscape();
  rig.keys("I");
  EXPECT_EQ(landscape(), flipped(before, 576, 90));
  EXPECT_EQ(portrait(), original);
  rig.keys("L");
  EXPECT_EQ(rig.view().flips, 0);
  EXPECT_EQ(rig.view().mode, k_mode_normal);
}

// Pixels are taken in pairs. A pair with one lit pixel becomes 10 in row 1 and 01 in row 2, while
// 11 and 00 stay. So 0x6C, pairs 01 10 11 00, becomes 10 10 11 00 (0xAC) in row 1 and 01 01 11 00
// (0x5C) in row 2.
TEST(Smoothing, TurnsSingleDotsIntoACheckerboard) {
  Bytes lit(k_bitmap_bytes, 0);
  const uint8_t pattern[] = {0x99, 0xF0, 0x00, 0x6C};
  // Both rows get the same bytes, so any difference between them afterwards comes from the row
  // number.
  for (int r = 0; r < 2; ++r) std::copy(pattern, pattern + 4, lit.begin() + r * 72);
  EngineRig rig;
  rig.load(macbinary_file(pack_rows(ink_from_lit(lit))));
  rig.key('Z');
  EXPECT_EQ(rig.flag(k_smoothed), 1);
  EXPECT_EQ(Bytes(rig.portrait_row(1).begin(), rig.portrait_row(1).begin() + 4),
            (Bytes{0xAA, 0xF0, 0x00, 0xAC}));
  EXPECT_EQ(Bytes(rig.portrait_row(2).begin(), rig.portrait_row(2).begin() + 4),
            (Bytes{0x55, 0xF0, 0x00, 0x5C}));
  const Bytes once(rig.bitmap->data() + k_bitmap, rig.bitmap->data() + k_bitmap + k_bitmap_bytes);
  rig.key('Z');  // a second smoothing changes nothing
  EXPECT_TRUE(std::equal(once.begin(), once.end(), rig.bitmap->data() + k_bitmap));
}

// The landscape bitmap as the portrait turned, then flipped and mirrored.
Bytes turned_and(const Bytes& portrait, bool flip, bool mirror) {
  Bytes out = turned(portrait);
  if (flip) out = flipped(out, 576, 90);
  if (mirror) out = mirrored(out, 576, 90);
  return out;
}

// Smoothing with the landscape view built: the portrait is smoothed where
// it stands, and the landscape view comes back turned from it exactly as it
// was turned from the unsmoothed portrait, at the same position. This holds
// also for a landscape view first built from a flipped or mirrored
// portrait.
TEST_F(TransformTest, SmoothingRebuildsTheLandscapeViewAsItWasShown) {
  const char* const cases[] = {
      "LI", "LMI", "MLLLI", "IL", "ML", "MIL", "MLM", "ILLIL", "LLMIL",
  };
  const Bytes file = macbinary_file(pack_rows(sample_ink(8)));
  for (const char* keys : cases) {
    SCOPED_TRACE(keys);
    rig.load(file, k_request_load);
    rig.keys(keys);
    // Moves the view in both directions after the keys, so that the later comparison with shown
    // also covers a changed position.
    rig.extended(scan::page_up);
    rig.extended(scan::right);
    ASSERT_EQ(rig.flag(k_landscape_shown), 1);
    const ViewState shown = rig.view();
    const Bytes portrait_before = portrait();
    const Bytes landscape_before = landscape();
    // Finds out from the bitmaps alone which flips separate the landscape view from the turned
    // portrait. Exactly one of the four combinations must match, or the prediction after smoothing
    // would be ambiguous.
    int found = 0;
    bool flip = false, mirror = false;
    for (int f = 0; f < 2; ++f)
      for (int m = 0; m < 2; ++m)
        if (turned_and(portrait_before, f, m) == landscape_before) {
          ++found;
          flip = f;
          mirror = m;
        }
    ASSERT_EQ(found, 1);
    rig.key('Z');
    // Smoothing must really change this picture; otherwise the landscape check would pass without
    // a rebuild.
    EXPECT_NE(portrait(), portrait_before);
    EXPECT_EQ(landscape(), turned_and(portrait(), flip, mirror));
    EXPECT_EQ(rig.view(), shown);
    EXPECT_EQ(rig.flag(k_landscape_shown), 1);
  }
}

// Portrait columns become landscape rows, so a mirrored portrait gives a landscape view with its
// rows reversed, and a flipped one gives reversed columns. MIL has both, 16 + 1 = 17. In LLML the
// landscape view was already built before the mirror, which therefore leaves no mark on it.
TEST_F(TransformTest, LandscapeViewFromAFlippedPortraitRecordsTheTurnedFlips) {
  const struct {
    const char* keys;
    uint8_t flips;
  } cases[] = {{"L", 0}, {"ML", 1}, {"IL", 16}, {"MIL", 17}, {"LLML", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    rig.load(macbinary_file(pack_rows(sample_ink(5))), k_request_load);
    rig.keys(c.keys);
    EXPECT_EQ(rig.view().flips, c.flips);
  }
}

TEST_F(TransformTest, SmoothingInThePortraitRebuildsTheHiddenLandscapeView) {
  // The mirror is pressed while the landscape view is shown, so it belongs to that bitmap alone
  // and must be applied again after the smoothed portrait is turned.
  rig.keys("LML");  // landscape mirrored, portrait shown
  const ViewState portrait_view = rig.view();
  rig.key('Z');
  EXPECT_EQ(rig.view(), portrait_view);
  EXPECT_EQ(rig.flag(k_landscape_shown), 0);
  const Bytes smoothed = portrait();
  EXPECT_EQ(landscape(), mirrored(turned(smoothed), 576, 90));
}

}  // namespace
}  // namespace engine::test
