// The graphics screens in terminal cells. The two-colour screen becomes
// Braille dots, 2 x 4 to a cell, each dot the ordered-dither of the area of
// pixels it covers; the four-colour screen becomes quadrant blocks, 2 x 2 to
// a cell in the cell's two main colours. Character cells that hold text the
// program printed on the graphics screen (and nothing drawn over it since)
// are shown as that character, so that notes and help stay readable, and a
// picture that happens to look like a letter stays a picture.
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "engine/platform/cga_palette.h"
#include "engine/platform/terminal/screen_render.h"

namespace platform::terminal {
namespace {

constexpr int k_no_text = -1;

// Dot bits of a Braille character by dot row (0 to 3) and column (0, 1).
constexpr uint8_t k_braille_bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Thresholds of a 4 x 4 ordered dither, 0 to 15.
constexpr int k_bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Quadrant block characters by mask: bit 0 top left, 1 top right, 2 bottom
// left, 3 bottom right.
constexpr char32_t k_quadrant[16] = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

int two_colour_pixel(std::span<const uint8_t, k_video_bytes> memory, int x, int y) {
  return (memory[line_offset(y) + x / 8] >> (7 - x % 8)) & 1;
}

int four_colour_pixel(std::span<const uint8_t, k_video_bytes> memory, int x, int y) {
  return (memory[line_offset(y) + x / 4] >> (2 * (3 - x % 4))) & 3;
}

uint8_t four_colour_index(const Video& video, int value) {
  const Rgb rgb = four_colour_rgb(video, value);
  for (int i = 0; i < 16; ++i) {
    if (k_cga_colours[i] == rgb) return static_cast<uint8_t>(i);
  }
  return 15;
}

// The character (code page 437) in each character cell that holds text the
// program wrote, or k_no_text.
std::vector<int> find_text_cells(const Video& video) {
  const int columns = video.columns();
  std::vector<int> cells(k_text_rows * columns, k_no_text);
  for (int row = 0; row < k_text_rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (auto ch = video.text_written_at(row + 1, column + 1)) cells[row * columns + column] = *ch;
    }
  }
  return cells;
}

// The source unit (pixel, dot or character cell) under the centre of
// output unit i when n_out of them cover n_src.
int source_index(int i, int n_out, int n_src) {
  return static_cast<int>((2LL * i + 1) * n_src / (2LL * n_out));
}

// Start of output unit i when n_out of them cover n_src pixels; each unit
// covers at least one pixel.
int span_start(int i, int n_out, int n_src) {
  return std::min(n_src - 1, static_cast<int>(static_cast<long long>(i) * n_src / n_out));
}
int span_end(int i, int n_out, int n_src) {
  return std::max(span_start(i, n_out, n_src) + 1,
                  static_cast<int>(static_cast<long long>(i + 1) * n_src / n_out));
}

void draw_braille(const Video& video, Grid& grid) {
  const auto memory = video.memory();
  constexpr int w = k_graphics_width;
  constexpr int h = k_graphics_height;
  // Summed-area table: lit pixels above and left of (x, y).
  std::vector<int> sum((w + 1) * (h + 1), 0);
  for (int y = 0; y < h; ++y) {
    int row_sum = 0;
    for (int x = 0; x < w; ++x) {
      row_sum += two_colour_pixel(memory, x, y);
      sum[(y + 1) * (w + 1) + x + 1] = sum[y * (w + 1) + x + 1] + row_sum;
    }
  }
  const int dots_x = 2 * grid.columns();
  const int dots_y = 4 * grid.rows();
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < grid.columns(); ++column) {
      unsigned bits = 0;
      for (int dy = 0; dy < 4; ++dy) {
        const int gy = 4 * row + dy;
        const int y0 = span_start(gy, dots_y, h), y1 = span_end(gy, dots_y, h);
        for (int dx = 0; dx < 2; ++dx) {
          const int gx = 2 * column + dx;
          const int x0 = span_start(gx, dots_x, w), x1 = span_end(gx, dots_x, w);
          const int lit = sum[y1 * (w + 1) + x1] - sum[y0 * (w + 1) + x1] - sum[y1 * (w + 1) + x0] +
                          sum[y0 * (w + 1) + x0];
          const int area = (x1 - x0) * (y1 - y0);
          // Lit when the lit share is above the dither threshold (t + 0.5) / 16.
          if (32 * lit > (2 * k_bayer[gy % 4][gx % 4] + 1) * area) bits |= k_braille_bit[dy][dx];
        }
      }
      grid.at(row, column) = {bits ? static_cast<char32_t>(0x2800 + bits) : U' ', 15, 0};
    }
  }
}

int colour_distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

Cell quadrant_cell(const Video& video, const std::array<std::array<int, 4>, 4>& counts,
                   const std::array<uint8_t, 4>& colours) {
  std::array<int, 4> totals{};
  std::array<int, 4> majority{};
  for (int q = 0; q < 4; ++q) {
    for (int v = 0; v < 4; ++v) {
      totals[v] += counts[q][v];
      if (counts[q][v] > counts[q][majority[q]]) majority[q] = v;
    }
  }
  int main = 0;
  for (int v = 1; v < 4; ++v) {
    if (totals[v] > totals[main]) main = v;
  }
  int second = -1;
  for (int q = 0; q < 4; ++q) {
    const int v = majority[q];
    if (v != main && (second < 0 || totals[v] > totals[second])) second = v;
  }
  if (second < 0) return {U' ', colours[main], colours[main]};
  unsigned mask = 0;
  for (int q = 0; q < 4; ++q) {
    int v = majority[q];
    if (v != main && v != second) {
      const Rgb rgb = four_colour_rgb(video, v);
      v = colour_distance(rgb, four_colour_rgb(video, second)) <
                  colour_distance(rgb, four_colour_rgb(video, main))
              ? second
              : main;
    }
    if (v == second) mask |= 1u << q;
  }
  return {k_quadrant[mask], colours[second], colours[main]};
}

void draw_quadrants(const Video& video, Grid& grid) {
  const auto memory = video.memory();
  std::array<uint8_t, 4> colours{};
  for (int v = 0; v < 4; ++v) colours[v] = four_colour_index(video, v);
  const int sub_x = 2 * grid.columns();
  const int sub_y = 2 * grid.rows();
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < grid.columns(); ++column) {
      std::array<std::array<int, 4>, 4> counts{};
      for (int q = 0; q < 4; ++q) {
        const int gx = 2 * column + q % 2, gy = 2 * row + q / 2;
        const int y1 = span_end(gy, sub_y, k_graphics_height);
        const int x1 = span_end(gx, sub_x, k_four_colour_width);
        for (int y = span_start(gy, sub_y, k_graphics_height); y < y1; ++y) {
          for (int x = span_start(gx, sub_x, k_four_colour_width); x < x1; ++x)
            ++counts[q][four_colour_pixel(memory, x, y)];
        }
      }
      grid.at(row, column) = quadrant_cell(video, counts, colours);
    }
  }
}

// The first output unit of each source unit, and n_out at the end: units
// are assigned by their centres.
std::vector<int> first_outputs(int n_out, int n_src) {
  std::vector<int> first(n_src + 1, n_out);
  for (int i = n_out - 1; i >= 0; --i) first[source_index(i, n_out, n_src)] = i;
  for (int i = n_src - 1; i >= 0; --i) first[i] = std::min(first[i], first[i + 1]);
  return first;
}

// Each run of text on a character row is blanked out of the picture and
// written from the first cell of its area, on its first row, so that words
// stay whole however the screen is scaled.
void overlay_text(const Video& video, Grid& grid) {
  const int text_columns = video.columns();
  const std::vector<int> cells = find_text_cells(video);
  const bool four = video.mode() == ScreenMode::four_colour;
  const uint8_t fg = four ? four_colour_index(video, 3) : 15;
  const uint8_t bg = four ? four_colour_index(video, 0) : 0;
  const std::vector<int> first_column = first_outputs(grid.columns(), text_columns);
  const std::vector<int> first_row = first_outputs(grid.rows(), k_text_rows);
  const auto text_at = [&](int row, int column) { return cells[row * text_columns + column]; };
  for (int row = 0; row < k_text_rows; ++row) {
    for (int start = 0; start < text_columns; ++start) {
      if (text_at(row, start) == k_no_text || (start > 0 && text_at(row, start - 1) != k_no_text))
        continue;
      int end = start;
      while (end < text_columns && text_at(row, end) != k_no_text) ++end;
      for (int r = first_row[row]; r < first_row[row + 1]; ++r) {
        for (int c = first_column[start]; c < first_column[end]; ++c)
          grid.at(r, c) = {U' ', fg, bg};
      }
      if (first_row[row] == first_row[row + 1]) continue;
      for (int i = 0; i < end - start && first_column[start] + i < grid.columns(); ++i) {
        grid.at(first_row[row], first_column[start] + i) = {
            cp437_code_point(static_cast<uint8_t>(text_at(row, start + i))), fg, bg};
      }
    }
  }
}

}  // namespace

Grid render_graphics_screen(const Video& video, int columns, int rows) {
  Grid grid(columns, rows);
  if (video.mode() == ScreenMode::four_colour) {
    draw_quadrants(video, grid);
  } else {
    draw_braille(video, grid);
  }
  overlay_text(video, grid);
  return grid;
}

}  // namespace platform::terminal
