// The loops of the widening and colorization modes: every kind this
// processor runs makes the same bytes as the portable one, for windows that
// wrap and runs shorter than a block.
#include "engine/display/kernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/transforms.h"
#include "engine/display/turn.h"
#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using kernels::Isa;

std::vector<Isa> isas() {
  std::vector<Isa> all{Isa::portable};
  if (kernels::best_isa() != Isa::portable) all.push_back(Isa::ssse3);
  if (kernels::best_isa() == Isa::avx2) all.push_back(Isa::avx2);
  return all;
}

struct WindowCase {
  int row_bytes, left, count;
};

const WindowCase k_windows[] = {
    {72, 0, 72}, {72, 10, 72}, {72, 70, 72}, {90, 0, 80},  {90, 84, 80}, {90, 10, 80},
    {72, 0, 40}, {72, 34, 40}, {72, 62, 40}, {90, 88, 40}, {72, 40, 40}, {72, 8, 40},
};

// Rows of pseudo-random bytes with room to read past their ends.
Bytes noise_rows() {
  Bytes rows(4096);
  uint32_t state = 12345;
  for (uint8_t& b : rows) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return rows;
}

TEST(Kernels, EveryLoopWidensAlike) {
  const Bytes rows = noise_rows();
  EngineRig rig;
  rig.load({});
  for (std::size_t table : {layout::k_bit_double_table, layout::k_pair_double_table})
    for (const WindowCase& w : k_windows) {
      SCOPED_TRACE(std::to_string(table) + ": " + std::to_string(w.row_bytes) + "/" +
                   std::to_string(w.left) + "/" + std::to_string(w.count));
      const kernels::Window window = kernels::make_window(w.row_bytes, w.left, w.count);
      std::vector<Bytes> outputs;
      for (Isa isa : isas()) {
        Bytes out(2 * w.count + 32, 0xEE);
        const kernels::LineJob line{nullptr, rows.data() + 100, nullptr, out.data() + 16, 0};
        kernels::widen_lines(rig.bitmap->data() + table, window, {&line, 1}, isa);
        outputs.push_back(out);
      }
      // Byte by byte from the table, and nothing written around the line.
      const Bytes& out = outputs[0];
      for (int i = 0; i < w.count; ++i) {
        const uint8_t b = rows[100 + (w.left + i) % w.row_bytes];
        ASSERT_EQ(out[16 + 2 * i], (*rig.bitmap)[table + b / 16]);
        ASSERT_EQ(out[17 + 2 * i], (*rig.bitmap)[table + b % 16]);
      }
      EXPECT_EQ(out[15], 0xEE);
      EXPECT_EQ(out[16 + 2 * w.count], 0xEE);
      for (const Bytes& other : outputs) EXPECT_EQ(other, out);
    }
}

TEST(Kernels, EveryLoopColoursAlike) {
  const Bytes rows = noise_rows();
  EngineRig rig;
  rig.load({});
  const kernels::ColourTables lit_tables = kernels::make_colour_tables(rig.bitmap->data());
  ASSERT_TRUE(lit_tables.counts_lit_pixels);
  // Also as for count tables of another kind, which the fast loops take
  // the long way.
  const kernels::ColourTables other_tables = [&] {
    kernels::ColourTables t = lit_tables;
    t.counts_lit_pixels = false;
    return t;
  }();
  for (const kernels::ColourTables* t : {&lit_tables, &other_tables})
    for (int level = 0; level < 5; ++level)
      for (const WindowCase& w : k_windows) {
        const kernels::ColourTables& tables = *t;
        SCOPED_TRACE(std::to_string(tables.counts_lit_pixels) + " " + std::to_string(level) + ": " +
                     std::to_string(w.row_bytes) + "/" + std::to_string(w.left) + "/" +
                     std::to_string(w.count));
        const uint8_t* mask_bytes = rig.bitmap->data() + layout::k_mask_table + 4 * level;
        const kernels::MaskPair masks{kernels::make_mask_block(mask_bytes),
                                      kernels::make_mask_block(mask_bytes + 2)};
        const kernels::Window window = kernels::make_window(w.row_bytes, w.left, w.count);
        std::vector<Bytes> outputs;
        for (Isa isa : isas()) {
          Bytes out(w.count + 32, 0xEE);
          const kernels::LineJob lines[] = {{rows.data() + 200, rows.data() + 300,
                                             rows.data() + 400, out.data() + 16, level % 2}};
          kernels::colour_lines(tables, window, masks, lines, isa);
          outputs.push_back(out);
        }
        EXPECT_EQ(outputs[0][15], 0xEE);
        EXPECT_EQ(outputs[0][16 + w.count], 0xEE);
        for (const Bytes& other : outputs) EXPECT_EQ(other, outputs[0]);
      }
}

// Whole colorization screens of random pictures: every loop this
// processor runs makes the bytes of the portable one, at every left offset,
// for both views, at top rows where the first line has no row above it and
// the last lines no row below or no row at all, and writes nothing of the
// video memory but the 200 lines.
TEST(Kernels, EveryLoopColoursScreensAlike) {
  EngineRig rig;
  rig.load({});
  const kernels::ColourTables tables = kernels::make_colour_tables(rig.bitmap->data());
  ASSERT_TRUE(tables.engine_colours);
  // The picture with room around it, as in the engine's buffers.
  Bytes picture(layout::k_bitmap + layout::k_bitmap_bytes + 1024);
  uint32_t state = 99;
  for (uint8_t& b : picture) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  struct View {
    int rows, row_bytes, window_bytes, margin;
  };
  for (const View& view : {View{720, 72, 72, 4}, View{576, 90, 80, 0}})
    for (int top : {1, 3, 7, 201, view.rows - 401, view.rows - 399, view.rows - 9, view.rows - 2,
                    view.rows - 1})
      for (int left = 0; left < view.row_bytes; left += 2) {
        const int level = (left / 2 + top) % 5;
        SCOPED_TRACE(std::to_string(view.row_bytes) + " top " + std::to_string(top) + " left " +
                     std::to_string(left) + " level " + std::to_string(level));
        const uint8_t* mask_bytes = rig.bitmap->data() + layout::k_mask_table + 4 * level;
        const kernels::MaskPair masks{kernels::make_mask_block(mask_bytes),
                                      kernels::make_mask_block(mask_bytes + 2)};
        std::vector<Bytes> screens;
        for (Isa isa : isas()) {
          Bytes video(platform::k_video_bytes, 0xEE);
          const kernels::ColourScreen screen{
              picture.data() + layout::k_bitmap,
              view.rows,
              view.row_bytes,
              top,
              kernels::make_window(view.row_bytes, left, view.window_bytes),
              view.margin,
              video.data()};
          kernels::colour_screen(tables, masks, screen, isa);
          screens.push_back(video);
        }
        const Bytes& expected = screens[0];
        for (int gap : {8000, 16192}) {
          ASSERT_EQ(expected[gap], 0xEE);
          ASSERT_EQ(expected[gap + 191], 0xEE);
        }
        for (const Bytes& other : screens) ASSERT_EQ(other, expected);
      }
}

// The portable screen against the line rule written out: a line from rows
// k - 1, k and k + 1 (row 1 above row 1, the last row below itself), dark
// margins, and dark lines past the last row.
TEST(Kernels, PortableScreenFollowsTheLineRule) {
  EngineRig rig;
  rig.load({});
  const kernels::ColourTables tables = kernels::make_colour_tables(rig.bitmap->data());
  const Bytes rows = noise_rows();
  const int row_bytes = 72, count = 40;
  const uint8_t* mask_bytes = rig.bitmap->data() + layout::k_mask_table + 4 * 3;
  const kernels::MaskPair masks{kernels::make_mask_block(mask_bytes),
                                kernels::make_mask_block(mask_bytes + 2)};
  for (int top : {1, 9, 39}) {
    SCOPED_TRACE(top);
    Bytes video(platform::k_video_bytes, 0xEE);
    const uint8_t* bitmap = rows.data() + 512;
    const kernels::ColourScreen screen{
        bitmap, count, row_bytes, top, kernels::make_window(row_bytes, 8, 72), 4, video.data()};
    kernels::colour_screen(tables, masks, screen, Isa::portable);
    const int lines = kernels::colour_screen_lines(screen);
    EXPECT_EQ(lines, (count - top) / 2 + 1);
    auto row = [&](int k) { return bitmap + (k - 1) * row_bytes; };
    for (int y = 0; y < layout::k_screen_lines; ++y) {
      const uint8_t* line = video.data() + platform::line_offset(y);
      if (y >= lines) {
        EXPECT_EQ(Bytes(line, line + 80), Bytes(80, 0)) << y;
        continue;
      }
      const int k = top + 2 * y;
      Bytes expected(80, 0);
      const kernels::LineJob job{row(k > 1 ? k - 1 : 1), row(k), row(k < count ? k + 1 : k),
                                 expected.data() + 4, y & 1};
      kernels::colour_lines(tables, kernels::make_window(row_bytes, 8, 72), masks, {&job, 1},
                            Isa::portable);
      EXPECT_EQ(Bytes(line, line + 80), expected) << y;
    }
  }
}

TEST(Kernels, BothWaysOfTurningAgree) {
  Bytes upright = sample_ink(31);
  for (std::size_t i = 0; i < upright.size(); i += 7) upright[i] ^= static_cast<uint8_t>(i);
  Bytes bytewise(layout::k_bitmap_bytes, 1);
  turn_counterclockwise_bytewise(upright.data(), 720, 72, bytewise.data());
  for (Isa isa : isas()) {
    SCOPED_TRACE(kernels::to_string(isa));
    Bytes turned(layout::k_bitmap_bytes, 0);
    turn_counterclockwise(upright.data(), 720, 72, turned.data(), isa);
    EXPECT_EQ(turned, bytewise);
  }
  // Sizes whose last strip and last column block overlap the ones before.
  for (const auto& [rows, row_bytes] : {std::pair{40, 18}, std::pair{48, 16}, std::pair{64, 33}}) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(row_bytes));
    const Bytes small(upright.begin(), upright.begin() + rows * row_bytes);
    Bytes expected(small.size(), 1);
    turn_counterclockwise_bytewise(small.data(), rows, row_bytes, expected.data());
    for (Isa isa : isas()) {
      Bytes turned(small.size(), 0);
      turn_counterclockwise(small.data(), rows, row_bytes, turned.data(), isa);
      EXPECT_EQ(turned, expected) << kernels::to_string(isa);
    }
  }
  // A corner: upright pixel (row 0, column 575) is turned pixel (0, 0).
  EXPECT_EQ(bytewise[0] >> 7, upright[71] & 1);
}

// The word-wide smoothing against the tables, on rows of every byte value,
// at widths with and without a tail shorter than a word.
TEST(Kernels, BothWaysOfSmoothingAgree) {
  EngineRig rig;
  rig.load({});
  const Bytes rows = noise_rows();
  for (const int row_bytes : {72, 90, 13, 7, 1}) {
    SCOPED_TRACE(row_bytes);
    const int count = static_cast<int>(rows.size()) / row_bytes;
    Bytes by_table = rows, by_words = rows;
    smooth_rows_by_table(by_table.data(), count, row_bytes, *rig.bitmap);
    smooth_rows(by_words.data(), count, row_bytes);
    EXPECT_EQ(by_words, by_table);
  }
}

}  // namespace
}  // namespace engine::test
