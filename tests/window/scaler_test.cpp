// Scaling the frame without a display: which source pixels make each window
// pixel, along one axis and over a whole frame.
#include "engine/backends/window/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform::sdl {

void PrintTo(const PictureRect& r, std::ostream* os);  // in frame_test.cpp

namespace {

// How much of each source pixel reaches the target, in target pixels: the
// width a one-pixel stroke takes on.
std::vector<double> stroke_widths(const std::vector<AxisTap>& taps, int source) {
  std::vector<double> widths(static_cast<std::size_t>(source));
  for (const AxisTap& tap : taps) {
    widths[tap.first] += (256 - tap.weight) / 256.0;
    widths[tap.second] += tap.weight / 256.0;
  }
  return widths;
}

// The largest share each source pixel has of any one target pixel.
std::vector<int> strongest_share(const std::vector<AxisTap>& taps, int source) {
  std::vector<int> share(static_cast<std::size_t>(source));
  for (const AxisTap& tap : taps) {
    share[tap.first] = std::max(share[tap.first], 256 - tap.weight);
    share[tap.second] = std::max(share[tap.second], tap.weight);
  }
  return share;
}

struct AxisCase {
  int source, target;
};

// Sharp scaling to sizes that are not a multiple: every source pixel
// dominates at least one target pixel, and all strokes (but at the two
// ends, which the filter cannot spread past) take on the same width within
// a tenth of a pixel or so, where nearest neighbour makes them a whole pixel
// apart.
TEST(SharpScaling, KeepsEveryPixelAndOneStrokeWidth) {
  const AxisCase cases[] = {{640, 800},  {640, 700},  {200, 480}, {200, 600},
                            {320, 1000}, {200, 1024}, {640, 1366}};
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
    const auto taps = axis_taps(Scaling::sharp, c.source, c.target);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.target));
    const auto share = strongest_share(taps, c.source);
    EXPECT_GE(*std::min_element(share.begin(), share.end()), 128) << "a pixel was lost";
    const auto widths = stroke_widths(taps, c.source);
    const auto [thinnest, thickest] = std::minmax_element(widths.begin() + 1, widths.end() - 1);
    const double ratio = static_cast<double>(c.target) / c.source;
    EXPECT_NEAR(*thinnest, ratio, 0.15);
    EXPECT_NEAR(*thickest, ratio, 0.15);
  }
}

// Nearest neighbour, for comparison: strokes of two widths at 640 -> 800.
TEST(NearestScaling, GivesStrokesOfUnevenWidth) {
  const auto widths = stroke_widths(axis_taps(Scaling::nearest, 640, 800), 640);
  const auto [thinnest, thickest] = std::minmax_element(widths.begin(), widths.end());
  EXPECT_EQ(*thinnest, 1.0);
  EXPECT_EQ(*thickest, 2.0);
}

// Whole multiples are the source pixels repeated, whatever the scaling.
TEST(Scaling, WholeMultiplesRepeatEachPixel) {
  for (const Scaling scaling : {Scaling::sharp, Scaling::integer, Scaling::nearest}) {
    for (const int factor : {1, 2, 3}) {
      SCOPED_TRACE(to_string(scaling) + " x" + std::to_string(factor));
      const auto taps = axis_taps(scaling, 200, 200 * factor);
      for (int i = 0; i < 200 * factor; ++i) {
        ASSERT_EQ(taps[i], (AxisTap{i / factor, i / factor, 0})) << "at " << i;
      }
    }
  }
}

TEST(ScaledRect, IntegerScalingUsesWholeMultiplesNearestTheShape) {
  struct Case {
    int frame_width, frame_height, width, height;
    PictureRect rect;
    Scaling used;
  };
  const Case cases[] = {
      {640, 200, 640, 480, {0, 40, 640, 400}, Scaling::integer},      // 1 x 2 of 2.4
      {320, 200, 640, 480, {0, 40, 640, 400}, Scaling::integer},      // 2 x 2
      {640, 200, 1280, 960, {0, 80, 1280, 800}, Scaling::integer},    // 2 x 4 of 4.8
      {640, 200, 1920, 1080, {0, 40, 1920, 1000}, Scaling::integer},  // 3 x 5 of 7.2
      {640, 200, 600, 400, {33, 0, 533, 400}, Scaling::sharp},        // not even 1 x 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Scaling scaling = Scaling::integer;
    EXPECT_EQ(scaled_rect(scaling, c.frame_width, c.frame_height, c.width, c.height), c.rect);
    EXPECT_EQ(scaling, c.used);
  }
}

// A changed cell redraws the window pixels that its pixels reach, with the
// blended edge around it, and no more.
TEST(Scaler, RegionOfACellCoversItsBlendedEdges) {
  Scaler scaler;
  scaler.prepare(Scaling::sharp, 640, 200, PictureRect{0, 0, 640, 480});
  // Rows 8 to 15 cover 19.2 to 38.4 of 480: rows 19 to 38.
  EXPECT_EQ(scaler.region_of(PictureRect{16, 8, 8, 8}), (PictureRect{16, 19, 8, 20}));
  scaler.prepare(Scaling::sharp, 640, 200, PictureRect{100, 50, 1280, 960});
  EXPECT_EQ(scaler.region_of(PictureRect{0, 0, 8, 8}), (PictureRect{100, 50, 16, 39}));
}

TEST(Scaler, DrawsBlendsOnlyOnTheEdgesBetweenPixels) {
  Frame frame{2, 1, {0xFF000000, 0xFFFFFFFF}};
  Scaler scaler;
  scaler.prepare(Scaling::sharp, 2, 1, PictureRect{0, 0, 5, 1});
  std::vector<uint32_t> row(5);
  scaler.draw(frame, PictureRect{0, 0, 5, 1}, row.data(), 5);
  // 2 x 2 repeated, then 4 -> 5: black, black, a blend, white, white.
  EXPECT_EQ(row[0], 0x000000u);
  EXPECT_EQ(row[1], 0x000000u);
  EXPECT_NE(row[2], 0x000000u);
  EXPECT_NE(row[2], 0xFFFFFFu);
  EXPECT_EQ(row[3], 0xFFFFFFu);
  EXPECT_EQ(row[4], 0xFFFFFFu);
}

// The scaler as a blend of taps at every pixel, the plain form of what
// Scaler::draw does with runs and row copies.
uint32_t blend_reference(uint32_t a, uint32_t b, int weight) {
  const auto channel = [&](int shift) {
    const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    return ((x * (256 - weight) + y * weight) >> 8) << shift;
  };
  return weight == 0 || a == b ? a & 0xFFFFFF : channel(16) | channel(8) | channel(0);
}

std::vector<uint32_t> draw_reference(Scaling scaling, const Frame& frame, const PictureRect& rect,
                                     const PictureRect& region) {
  const auto x_taps = axis_taps(scaling, frame.width, rect.width);
  const auto y_taps = axis_taps(scaling, frame.height, rect.height);
  std::vector<uint32_t> out;
  for (int y = region.y; y < region.y + region.height; ++y) {
    const AxisTap& ty = y_taps[y - rect.y];
    for (int x = region.x; x < region.x + region.width; ++x) {
      const AxisTap& tx = x_taps[x - rect.x];
      const auto at = [&](int row, int column) {
        return frame.argb[static_cast<std::size_t>(row) * frame.width + column];
      };
      const uint32_t top =
          blend_reference(at(ty.first, tx.first), at(ty.first, tx.second), tx.weight);
      const uint32_t bottom =
          blend_reference(at(ty.second, tx.first), at(ty.second, tx.second), tx.weight);
      out.push_back(blend_reference(top, bottom, ty.weight));
    }
  }
  return out;
}

// Every scaling at whole and fractional sizes, for the whole picture and for
// regions that start and end inside runs of repeated pixels and blended
// rows: the same pixels as blending every pixel, with the frame's alpha
// byte (here random) never in the output.
TEST(Scaler, DrawsTheSamePixelsAsBlendingEveryPixel) {
  uint32_t seed = 1;
  const auto random = [&] { return seed = seed * 1664525u + 1013904223u; };
  struct Size {
    int frame_width, frame_height, width, height;
  };
  const Size sizes[] = {{640, 200, 640, 480},   {640, 200, 800, 600},  {320, 200, 1366, 768},
                        {640, 200, 2560, 1920}, {640, 200, 1000, 700}, {320, 200, 333, 251},
                        {640, 200, 600, 400},   {640, 200, 200, 150}};
  for (const Size& size : sizes) {
    Frame frame{size.frame_width, size.frame_height, {}};
    // Flat areas, single pixels and runs of two, as on the screens.
    for (int i = 0; i < size.frame_width * size.frame_height; ++i)
      frame.argb.push_back(random() % 4 == 0    ? random()
                           : frame.argb.empty() ? 0xFF000000
                                                : frame.argb.back());
    for (const Scaling scaling : {Scaling::sharp, Scaling::integer, Scaling::nearest}) {
      Scaling used = scaling;
      const PictureRect rect =
          scaled_rect(used, size.frame_width, size.frame_height, size.width, size.height);
      Scaler scaler;
      scaler.prepare(used, size.frame_width, size.frame_height, rect);
      const PictureRect regions[] = {
          rect,
          scaler.region_of(PictureRect{16, 8, 8, 8}),
          scaler.region_of(PictureRect{size.frame_width - 9, size.frame_height - 3, 9, 3}),
          PictureRect{rect.x + rect.width / 3 + 1, rect.y + rect.height / 2 - 1, rect.width / 3, 7},
          PictureRect{rect.x + 1, rect.y + 5, 1, 1},
      };
      for (const PictureRect& region : regions) {
        SCOPED_TRACE(to_string(scaling) + " " + std::to_string(size.width) + " x " +
                     std::to_string(size.height) + " region at " + std::to_string(region.x) + "," +
                     std::to_string(region.y) + " size " + std::to_string(region.width) + " x " +
                     std::to_string(region.height));
        const std::size_t pitch = static_cast<std::size_t>(region.width) + 3;
        std::vector<uint32_t> drawn(pitch * region.height, 0xDEADBEEF);
        scaler.draw(frame, region, drawn.data(), pitch);
        std::vector<uint32_t> rows;
        for (int y = 0; y < region.height; ++y)
          rows.insert(rows.end(), drawn.begin() + y * pitch,
                      drawn.begin() + y * pitch + region.width);
        ASSERT_EQ(rows, draw_reference(used, frame, rect, region));
      }
    }
  }
}

}  // namespace
}  // namespace platform::sdl
