#include "engine/display/smart.h"

#include <array>
#include <cassert>

#include "engine/display/block_loops.h"
#include "engine/display/kernels.h"

namespace engine {

namespace {

using namespace layout;

// mask_pair := mask_table[level].
void load_mask_pair(const ViewState& view, Buffer& bb) {
  assert(view.level < k_levels);
  for (std::size_t i = 0; i < k_mask_bytes; ++i)
    bb[k_mask_pair + i] = bb[k_mask_table + k_mask_bytes * view.level + i];
}

// What every line of a three-row drawing shares: the masks of even and
// odd lines and the window. Sets mask_pair.
struct LineSetup {
  kernels::MaskPair masks;
  kernels::Window window;
};

LineSetup line_setup(const Frame& frame, Buffer& bb) {
  const ViewState& v = frame.view;
  load_mask_pair(v, bb);
  return {{kernels::make_mask_block(bb.data() + k_mask_pair),
           kernels::make_mask_block(bb.data() + k_mask_pair + 2)},
          kernels::make_window(v.row_bytes, v.left_offset, v.window_bytes)};
}

// Walks the lines of a three-row drawing, clearing their margins, and
// hands each line to on_line; then sets line_scratch to the last line
// drawn.
template <class OnLine>
void for_each_line(const Frame& frame, Buffer& bb, OnLine&& on_line) {
  const ViewState& v = frame.view;
  const int margin = margin_bytes(v);
  const uint8_t* const bitmap = frame.bitmap;
  const int row_bytes = v.row_bytes;
  const int rows = v.rows;
  auto row = [=](int k) { return bitmap + (k - 1) * row_bytes; };
  int last_line = 0;
  draw_frame(frame, 2, [&](int y, int k, uint8_t* line) {
    clear_margins(line, margin);
    // Row 1 stands in for the row above it.
    on_line(kernels::LineJob{row(k > 1 ? k - 1 : 1), row(k), row(k < rows ? k + 1 : k),
                             line + margin, y & 1});
    last_line = y;
  });
  bb[k_view + k_field_line_scratch] = static_cast<uint8_t>(last_line);
}

}  // namespace

void draw_smart(const Frame& frame, Buffer& bb) {
  const LineSetup setup = line_setup(frame, bb);
  for_each_line(frame, bb, [&](const kernels::LineJob& line) {
    kernels::vote_line(line, setup.window, setup.masks[line.odd]);
  });
}

void draw_colour(const Frame& frame, Buffer& bb) {
  const LineSetup setup = line_setup(frame, bb);
  const ViewState& v = frame.view;
  const kernels::ColourScreen screen{frame.bitmap, v.rows,          v.row_bytes, v.top_row,
                                     setup.window, margin_bytes(v), frame.video};
  kernels::colour_screen(kernels::make_colour_tables(bb.data()), setup.masks, screen);
  bb[k_view + k_field_line_scratch] =
      static_cast<uint8_t>(kernels::colour_screen_lines(screen) - 1);
}

}  // namespace engine
