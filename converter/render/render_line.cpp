/*
 * Draws a line by moving a pen one cell at a time and turning each character's two column masks
 * into black dots, some of them only from a given contrast up. Plain bytes are folded to 7 bits,
 * pass through slant_code when they are A, V or Y, and pick their shape from the table; with a
 * charset the shapes come ready in line_columns. Dots are only ever set here, so segments drawn at
 * the same pen_y add up.
 */
#include "converter/render/render_line.h"

#include <algorithm>

#include "converter/render/shape_table.h"
#include "engine/platform/video.h"

namespace converter::render {

namespace {

constexpr int k_space = ' ';
constexpr int k_ink = 0;  // black on the two-colour screen

struct Pen {
  platform::Video& video;
  int x = 0;
  int y = 0;
  void dot(int dx, int dy) const { video.set_pixel(x + dx, y + dy, k_ink); }
};

// Normal sizing: a block of 3 x 3 pixels, the fourth column white.
void draw_normal(const Pen& pen, Shape shape, int contrast) {
  const int left = shape.left_mask;
  const int right = shape.right_mask;
  if (left & 8) pen.dot(0, 0);
  if (left & 4) pen.dot(0, 1);
  if (left & 2) pen.dot(0, 2);
  // Row 4 has no pixel row of its own, so its ink goes to the middle column. A full shape inks 6
  // pixels at contrast 0, 7 at 1, 8 at 2 and all 9 at 3.
  if ((left & 1) && contrast >= 1) pen.dot(1, 1);
  if (right & 8) pen.dot(2, 0);
  if (right & 4) pen.dot(2, 1);
  if (right & 2) pen.dot(2, 2);
  if ((right & 1) && contrast >= 2) pen.dot(1, 0);
  if (contrast >= 3) pen.dot(1, 2);
  if (contrast >= 4) pen.dot(1, 0);
}

// Squeezed sizing: a block of 2 x 3 pixels, the third column white; the
// right cell of row 4 never draws.
void draw_squeezed(const Pen& pen, Shape shape, int contrast) {
  const int left = shape.left_mask;
  const int right = shape.right_mask;
  if ((left & 8) && contrast >= 2) pen.dot(0, 1);
  if (left & 4) pen.dot(0, 1);
  if (left & 2) pen.dot(0, 2);
  if ((left & 1) && contrast >= 1) pen.dot(1, 1);
  // Lines advance by 2 pixels, so after a line feed this dot falls on the pixel row that holds the
  // row 3 ink of the line above.
  if ((right & 8) && contrast >= 3) pen.dot(1, 0);
  if (right & 4) pen.dot(1, 1);
  if (right & 2) pen.dot(1, 2);
  if (contrast >= 4) pen.dot(1, 1);
}

// The dot every position gets at contrast 4, spaces and fill-out included.
void solarized_dot(const Pen& pen, bool squeezed) {
  if (squeezed) {
    pen.dot(1, 1);
  } else {
    pen.dot(1, 0);
  }
}

}  // namespace

// The left neighbour wins: an A between two spaces becomes "/". A neighbour byte of 160 draws as
// blank once folded but does not count as a space here.
int slant_code(int code, uint8_t prev, uint8_t next) {
  if (code == 'A') {
    if (prev == k_space) return '/';
    if (next == k_space) return '\\';
    return code;
  }
  if (code == 'V' || code == 'Y') {
    if (prev == k_space) return '\\';
    if (next == k_space) return '/';
  }
  return code;
}

void render_line(ConversionState& st) {
  const bool squeezed = st.squeezed();
  const int cell_width = squeezed ? k_cell_width_squeezed : k_cell_width_normal;
  const int cell_height = squeezed ? k_cell_height_squeezed : k_cell_height_normal;
  const int contrast = st.contrast;
  Pen pen{st.platform.video(), squeezed ? st.left_margin_squeezed : st.left_margin_normal,
          st.pen_y};
  const auto draw = [&](Shape shape, bool blank) {
    if (!blank) {
      if (squeezed) {
        draw_squeezed(pen, shape, contrast);
      } else {
        draw_normal(pen, shape, contrast);
      }
    } else if (contrast == k_max_contrast) {
      solarized_dot(pen, squeezed);
    }
    pen.x += cell_width;
  };
  const bool decoded = st.charset != Charset::bytes;
  const auto& text = st.line_text;
  const int size = static_cast<int>(decoded ? st.line_columns.size() : text.size());
  // A line_length that is negative or past the stored line is cut to fit, which keeps the indexing
  // below in range.
  const int n = std::clamp(st.line_length, 0, size);
  const auto byte_at = [&](int i) {
    return static_cast<uint8_t>(text[static_cast<std::size_t>(i)]);
  };
  const ShapeTable& table = shape_table();

  for (int p = 0; p < n; ++p) {
    // Nothing of a character right of the screen shows, so the rest of the
    // line is skipped there.
    if (pen.x >= platform::k_graphics_width) break;
    if (decoded) {
      const ColumnShape& column = st.line_columns[static_cast<std::size_t>(p)];
      draw(column.shape, column.blank);
    } else {
      int code = byte_at(p) & 127;
      if (code == 'A' || code == 'V' || code == 'Y') {
        code = slant_code(code, p == 0 ? k_space : byte_at(p - 1),
                          p == n - 1 ? k_space : byte_at(p + 1));
      }
      draw(table[static_cast<std::size_t>(code)], code == k_space);
    }
    if (st.stop_requested()) break;
  }
  if (st.stop_requested()) return;
  if (contrast == k_max_contrast) {
    // pen.x carries on from the last character, so the fill-out dots keep the same cell spacing.
    for (int p = n; p < st.picture_columns && pen.x < platform::k_graphics_width; ++p) {
      solarized_dot(pen, squeezed);
      pen.x += cell_width;
    }
  }
  if (st.line_end == k_line_feed) st.pen_y += cell_height;
}

}  // namespace converter::render
