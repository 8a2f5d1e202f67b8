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

// Sets mask_pair, walks the lines of a three-row drawing, clearing their
// margins, and hands each line to on_line with the window and the masks of
// even and odd lines; then sets line_scratch to the last line drawn.
template <class OnLine>
void for_each_line(const Frame& frame, Buffer& bb, OnLine&& on_line) {
  const ViewState& v = frame.view;
  load_mask_pair(v, bb);
  const kernels::MaskPair masks{kernels::make_mask_block(bb.data() + k_mask_pair),
                                kernels::make_mask_block(bb.data() + k_mask_pair + 2)};
  const kernels::Window window = kernels::make_window(v.row_bytes, v.left_offset, v.window_bytes);
  const int margin = margin_bytes(v);
  const uint8_t* const bitmap = frame.bitmap;
  const int row_bytes = v.row_bytes;
  const int rows = v.rows;
  auto row = [=](int k) { return bitmap + (k - 1) * row_bytes; };
  int last_line = 0;
  draw_frame(frame, 2, [&](int y, int k, uint8_t* line) {
    clear_margins(line, margin);
    // Row 1 stands in for the row above it.
    const kernels::LineJob job{row(k > 1 ? k - 1 : 1), row(k), row(k < rows ? k + 1 : k),
                               line + margin, y & 1};
    on_line(job, window, masks);
    last_line = y;
  });
  bb[k_view + k_field_line_scratch] = static_cast<uint8_t>(last_line);
}

}  // namespace

void draw_smart(const Frame& frame, Buffer& bb) {
  for_each_line(
      frame, bb,
      [](const kernels::LineJob& line, const kernels::Window& window,
         const kernels::MaskPair& masks) { kernels::vote_line(line, window, masks[line.odd]); });
}

void draw_colour(const Frame& frame, Buffer& bb) {
  // The lines are gathered first and coloured in one call.
  std::array<kernels::LineJob, k_screen_lines> lines;
  int count = 0;
  kernels::Window window;
  kernels::MaskPair masks;
  for_each_line(
      frame, bb,
      [&](const kernels::LineJob& line, const kernels::Window& w, const kernels::MaskPair& m) {
        lines[count++] = line;
        window = w;
        masks = m;
      });
  kernels::colour_lines(kernels::make_colour_tables(bb.data()), window, masks,
                        std::span<const kernels::LineJob>(lines.data(), count));
}

}  // namespace engine
