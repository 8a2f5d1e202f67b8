// The window's picture without a display: the 4:3 fit, the cursor and the
// starting size.
#include "engine/backends/window/frame.h"

#include <gtest/gtest.h>

#include "engine/platform/cga_palette.h"

namespace platform::sdl {

void PrintTo(const PictureRect& r, std::ostream* os) {
  *os << r.width << " x " << r.height << " at " << r.x << "," << r.y;
}

namespace {

TEST(PictureRect, FitsA43PictureCentredWithBars) {
  struct Case {
    int width, height;
    PictureRect rect;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},     // --scale=1: no bars
      {1280, 960, {0, 0, 1280, 960}},   // --scale=2
      {1000, 480, {180, 0, 640, 480}},  // too wide: bars left and right
      {640, 800, {0, 160, 640, 480}},   // too tall: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},
      {1001, 500, {167, 0, 667, 500}},  // 666.67 rounds to 667
      {321, 240, {0, 0, 320, 240}},     // one column too wide: no room for a bar
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(picture_rect(c.width, c.height), c.rect);
  }
}

TEST(CursorShape, ScanLinesFromFirstToLastWrappingRound) {
  struct Case {
    int first, last;
    uint8_t mask;
  };
  const Case cases[] = {
      {0, 7, 0xFF},                               // the full block of the converter's fields
      {6, 7, 0xC0},                               // the BIOS default
      {7, 7, 0x80},  {3, 4, 0x18}, {6, 1, 0xC3},  // first after last: the two ends of the cell
      {-2, 9, 0xFF},                              // out of range lines are clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.last));
    EXPECT_EQ(cursor_line_mask(c.first, c.last), c.mask);
  }
}

uint32_t argb(Rgb c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// Pixels where the two frames differ, as (x, y) pairs.
std::vector<std::pair<int, int>> differences(const Frame& a, const Frame& b) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.argb[y * a.width + x] != b.argb[y * a.width + x]) out.emplace_back(x, y);
    }
  }
  return out;
}

TEST(CursorShape, DrawnInTheCharacterColourOverItsCellOnly) {
  Video video;
  video.set_colours(14, 1);
  video.locate(5, 10);
  video.print("W");
  video.locate(5, 10);
  video.set_cursor_shape(6, 7);
  const Frame off = build_frame(video, false);
  const Frame on = build_frame(video, true);
  const auto changed = differences(off, on);
  ASSERT_FALSE(changed.empty());
  for (const auto& [x, y] : changed) {
    EXPECT_EQ(x / 8, 9);
    EXPECT_TRUE(y == 8 * 4 + 6 || y == 8 * 4 + 7) << "line " << y;
    EXPECT_EQ(on.argb[y * on.width + x], argb(cga_rgb(14)));
  }
  // The patch that blinks the cursor gives the same cell either way.
  for (const bool cursor_on : {false, true}) {
    const CellPatch patch = cursor_patch(video, off, cursor_on);
    const Frame& want = cursor_on ? on : off;
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(patch.argb[i], want.argb[(patch.y + i / 8) * want.width + patch.x + i % 8]);
    }
  }
}

TEST(CursorShape, NotShownWhenHiddenNorOnTheGraphicsScreens) {
  Video hidden;
  hidden.show_cursor(false);
  EXPECT_TRUE(differences(build_frame(hidden, false), build_frame(hidden, true)).empty());
  Video graphics;
  graphics.set_two_colour_mode();
  EXPECT_FALSE(cursor_blinks(graphics));
  EXPECT_TRUE(differences(build_frame(graphics, false), build_frame(graphics, true)).empty());
}

TEST(WindowSize, DefaultScaleIsTheLargestThatFits) {
  EXPECT_EQ(default_scale(1280, 960), 2);
  EXPECT_EQ(default_scale(1920, 1016), 2);
  EXPECT_EQ(default_scale(2560, 1376), 2);
  EXPECT_EQ(default_scale(3840, 2096), 4);
  EXPECT_EQ(default_scale(800, 400), 1);  // never below 1
}

}  // namespace
}  // namespace platform::sdl
