// The graphics screens in terminal cells. The two-colour screen becomes
// quadrant blocks, 2 x 2 to a cell, edges in white on black and even areas
// in their mean grey; or Braille dots, 2 x 4 to a cell, each dot the
// ordered dither of the area of pixels it covers (or, for fonts without
// Braille, shades and half blocks). The four-colour screen becomes blocks
// in the mean colours of the pixels they cover, or by brightness where the
// terminal has no colours. Character cells that hold text the program
// printed on the graphics screen (and nothing drawn over it since) are
// shown as that character, so that notes and help stay readable, and a
// picture that happens to look like a letter stays a picture.
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "engine/backends/terminal/screen_render.h"
#include "engine/platform/cga_palette.h"

namespace platform::terminal {
namespace {

constexpr int k_no_text = -1;

// Dot bits of a Braille character by dot row (0 to 3) and column (0, 1).
constexpr uint8_t k_braille_bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Thresholds of a 4 x 4 ordered dither, 0 to 15.
constexpr int k_bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

constexpr const char32_t (&k_quadrant)[16] = k_quadrant_blocks;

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

int luminance(Rgb rgb) {
  return (299 * rgb.r + 587 * rgb.g + 114 * rgb.b) / 1000;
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

// A grey image of the screen, 0 (black) to 255 (white) a pixel, as a
// summed-area table so that the mean of any rectangle is quick to find.
class GreyImage {
 public:
  explicit GreyImage(const Video& video) {
    const auto memory = video.memory();
    const bool four = video.mode() == ScreenMode::four_colour;
    width_ = four ? k_four_colour_width : k_graphics_width;
    std::array<int, 4> grey{};
    for (int v = 0; v < 4; ++v) grey[v] = four ? luminance(four_colour_rgb(video, v)) : 255 * v;
    sum_.assign((width_ + 1) * (k_graphics_height + 1), 0);
    for (int y = 0; y < k_graphics_height; ++y) {
      int row_sum = 0;
      for (int x = 0; x < width_; ++x) {
        row_sum += grey[four ? four_colour_pixel(memory, x, y) : two_colour_pixel(memory, x, y)];
        sum_[(y + 1) * (width_ + 1) + x + 1] = sum_[y * (width_ + 1) + x + 1] + row_sum;
      }
    }
  }
  int width() const { return width_; }
  // Sum of the grey levels of x0 <= x < x1, y0 <= y < y1.
  int sum(int x0, int y0, int x1, int y1) const {
    const int w = width_ + 1;
    return sum_[y1 * w + x1] - sum_[y0 * w + x1] - sum_[y1 * w + x0] + sum_[y0 * w + x0];
  }

 private:
  int width_ = 0;
  std::vector<int> sum_;
};

// Braille dots, 2 x 4 to a cell, each lit by an ordered dither of the grey
// level of the pixels it covers.
void draw_braille(const GreyImage& image, Grid& grid) {
  const int w = image.width();
  constexpr int h = k_graphics_height;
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
          const int area = (x1 - x0) * (y1 - y0);
          // Lit when the grey level is above the threshold (t + 0.5) / 16.
          if (32 * image.sum(x0, y0, x1, y1) > (2 * k_bayer[gy % 4][gx % 4] + 1) * area * 255)
            bits |= k_braille_bit[dy][dx];
        }
      }
      grid.at(row, column) = {bits ? static_cast<char32_t>(0x2800 + bits) : U' ', 15, 0};
    }
  }
}

// The two-colour screen in quadrant blocks. A cell whose four quadrants
// are alike in grey is one flat tone, the mean of its pixels, so that a
// dither keeps its shade; any other cell (an edge) is white quadrants on
// black where its pixels are mostly white. Flat tones are a few greys (a
// terminal without colours has only black and white), and edges keep the
// colours white on black, so that neighbouring cells are alike, which the
// terminal draws in few bytes.
void draw_blocks(const GreyImage& image, Grid& grid, ColourDepth depth) {
  // How far apart the quadrants of a flat cell may be, in grey levels.
  constexpr int k_flat_spread = 48;
  const int w = image.width();
  const int sub_x = 2 * grid.columns(), sub_y = 2 * grid.rows();
  // The tones of flat cells by grey level: black, a quarter, a half,
  // three quarters, white.
  std::array<uint8_t, 5> tones{};
  for (int t = 0; t < 5; ++t) {
    const auto grey = static_cast<uint8_t>(std::min(255, t * 64));
    if (depth == ColourDepth::full) {
      tones[t] = static_cast<uint8_t>(nearest_fixed_colour({grey, grey, grey}));
    } else if (depth == ColourDepth::none) {
      tones[t] = t < 3 ? 0 : 15;
    } else {
      constexpr uint8_t k_cga_greys[5] = {0, 8, 8, 7, 15};
      tones[t] = k_cga_greys[t];
    }
  }
  // The cell colour for a grey level: with 256 colours in eighths,
  // else the nearest of the tones.
  const auto tone_of = [&](int level) -> uint8_t {
    if (depth != ColourDepth::full) return tones[(level + 32) / 64];
    const auto grey = static_cast<uint8_t>(std::min(255, (level + 16) / 32 * 32));
    return static_cast<uint8_t>(nearest_fixed_colour({grey, grey, grey}));
  };
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < grid.columns(); ++column) {
      std::array<int, 4> level{};  // 0 to 255
      int low = 255, high = 0, total = 0;
      for (int q = 0; q < 4; ++q) {
        const int gx = 2 * column + q % 2, gy = 2 * row + q / 2;
        const int x0 = span_start(gx, sub_x, w), x1 = span_end(gx, sub_x, w);
        const int y0 = span_start(gy, sub_y, k_graphics_height);
        const int y1 = span_end(gy, sub_y, k_graphics_height);
        level[q] = image.sum(x0, y0, x1, y1) / ((x1 - x0) * (y1 - y0));
        low = std::min(low, level[q]);
        high = std::max(high, level[q]);
        total += level[q];
      }
      if (high - low <= k_flat_spread) {
        const uint8_t tone = tone_of(total / 4);
        grid.at(row, column) = {U' ', tone, tone};
        continue;
      }
      // The lighter quadrants against the darker, white on black: an edge,
      // or a thin line however faint.
      unsigned mask = 0;
      for (int q = 0; q < 4; ++q) {
        if (2 * level[q] > low + high) mask |= 1u << q;
      }
      grid.at(row, column) = {k_quadrant[mask], 15, 0};
    }
  }
}

// Characters of code page 437 (which every console font has) by how much
// of each quadrant (top left, top right, bottom left, bottom right) they
// cover, in quarters.
struct ShadeGlyph {
  char32_t ch;
  std::array<int, 4> cover;
};
constexpr ShadeGlyph k_shades[] = {
    {U' ', {0, 0, 0, 0}},      {U'\u2591', {1, 1, 1, 1}}, {U'\u2592', {2, 2, 2, 2}},
    {U'\u2593', {3, 3, 3, 3}}, {U'\u2588', {4, 4, 4, 4}}, {U'\u2580', {4, 4, 0, 0}},
    {U'\u2584', {0, 0, 4, 4}}, {U'\u258C', {4, 0, 4, 0}}, {U'\u2590', {0, 4, 0, 4}},
};

// White on black in shades and half blocks: the nearest glyph to the grey
// level of each quadrant of the cell.
void draw_shades(const GreyImage& image, Grid& grid) {
  const int w = image.width();
  const int sub_x = 2 * grid.columns(), sub_y = 2 * grid.rows();
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < grid.columns(); ++column) {
      std::array<int, 4> level{};  // 0 to 4 * 255
      for (int q = 0; q < 4; ++q) {
        const int gx = 2 * column + q % 2, gy = 2 * row + q / 2;
        const int x0 = span_start(gx, sub_x, w), x1 = span_end(gx, sub_x, w);
        const int y0 = span_start(gy, sub_y, k_graphics_height);
        const int y1 = span_end(gy, sub_y, k_graphics_height);
        level[q] = 4 * image.sum(x0, y0, x1, y1) / ((x1 - x0) * (y1 - y0));
      }
      const ShadeGlyph* best = &k_shades[0];
      long best_error = -1;
      for (const ShadeGlyph& shade : k_shades) {
        long error = 0;
        for (int q = 0; q < 4; ++q) {
          const long d = level[q] - 255 * shade.cover[q];
          error += d * d;
        }
        if (best_error < 0 || error < best_error) {
          best = &shade;
          best_error = error;
        }
      }
      grid.at(row, column) = {best->ch, 15, 0};
    }
  }
}

int colour_distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The masks of quadrants (bit 0 top left, 1 top right, 2 bottom left, 3
// bottom right) that take the foreground colour: all the quadrant blocks,
// or only the halves of code page 437. The background takes the rest, so a
// mask and its complement are the same choice.
constexpr unsigned k_all_masks[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr unsigned k_half_masks[] = {0, 3, 5};

// The four-colour screen in blocks of two colours a cell. Each quadrant's
// colour is the mean of the pixels it covers, so that dithered areas keep
// their mixed tone; the cell takes the split of its quadrants into two
// groups that the terminal's colours match best.
class ToneCells {
 public:
  ToneCells(const Video& video, const GraphicsStyle& style) : video_(video), style_(style) {
    for (int v = 0; v < 4; ++v) palette_[v] = four_colour_index(video, v);
    // The tones: the four colours and their mixes of a quarter, a half and
    // three quarters, which is what the dither patterns of the pictures
    // make. Keeping to a few tones keeps neighbouring cells alike, which
    // the terminal draws in fewer bytes.
    for (int a = 0; a < 4; ++a) {
      for (int b = a; b < 4; ++b) {
        const Rgb x = four_colour_rgb(video, a), y = four_colour_rgb(video, b);
        for (int share = a == b ? 4 : 1; share <= 4 - (a == b ? 0 : 1); ++share) {
          const auto part = [share](int p, int q) {
            return static_cast<uint8_t>((share * p + (4 - share) * q) / 4);
          };
          const Rgb mixed{part(x.r, y.r), part(x.g, y.g), part(x.b, y.b)};
          tones_.push_back({mixed, static_cast<uint8_t>(nearest_fixed_colour(mixed))});
        }
      }
    }
  }

  void draw(Grid& grid) const {
    const auto memory = video_.memory();
    const int sub_x = 2 * grid.columns(), sub_y = 2 * grid.rows();
    for (int row = 0; row < grid.rows(); ++row) {
      for (int column = 0; column < grid.columns(); ++column) {
        std::array<Rgb, 4> mean{};
        for (int q = 0; q < 4; ++q) {
          const int gx = 2 * column + q % 2, gy = 2 * row + q / 2;
          const int x0 = span_start(gx, sub_x, k_four_colour_width);
          const int x1 = span_end(gx, sub_x, k_four_colour_width);
          const int y0 = span_start(gy, sub_y, k_graphics_height);
          const int y1 = span_end(gy, sub_y, k_graphics_height);
          std::array<int, 4> counts{};
          for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) ++counts[four_colour_pixel(memory, x, y)];
          }
          mean[q] = mix(counts);
        }
        Cell chosen = cell(mean);
        // A cell the terminal's colours show exactly (a flat area) is
        // shown so: a near tone kept from the cell before would be carried
        // on across the whole area.
        if (column > 0 && chosen_error_ > 0) {
          const Cell& before = grid.at(row, column - 1);
          const auto [kept, kept_error] = in_colours(mean, before.fg, before.bg);
          if (kept_error <= k_keep_colours_slack * chosen_error_ + k_keep_colours_margin)
            chosen = kept;
        }
        grid.at(row, column) = chosen;
      }
    }
  }

 private:
  Rgb mix(const std::array<int, 4>& counts) const {
    int r = 0, g = 0, b = 0, total = 0;
    for (int v = 0; v < 4; ++v) {
      const Rgb rgb = four_colour_rgb(video_, v);
      r += counts[v] * rgb.r;
      g += counts[v] * rgb.g;
      b += counts[v] * rgb.b;
      total += counts[v];
    }
    return {static_cast<uint8_t>(r / total), static_cast<uint8_t>(g / total),
            static_cast<uint8_t>(b / total)};
  }

  // The cell colour the terminal shows nearest to `rgb`: any fixed colour
  // of a 256-colour terminal, else one of the screen's four.
  uint8_t nearest(Rgb rgb) const {
    if (style_.depth == ColourDepth::full) {
      const Tone* best = &tones_[0];
      for (const Tone& tone : tones_) {
        if (colour_distance(tone.rgb, rgb) < colour_distance(best->rgb, rgb)) best = &tone;
      }
      return best->colour;
    }
    uint8_t best = palette_[0];
    for (uint8_t colour : palette_) {
      if (colour_distance(cga_rgb(colour), rgb) < colour_distance(cga_rgb(best), rgb))
        best = colour;
    }
    return best;
  }

  // How much worse than the best a cell in the colours of the cell before
  // may be and still be taken: a change of colours costs the terminal
  // twenty bytes, a slightly wrong tone costs nothing.
  static constexpr long k_keep_colours_slack = 5;
  static constexpr long k_keep_colours_margin = 4 * 48 * 48;

  // The best cell in the colours fg and bg, and its error.
  std::pair<Cell, long> in_colours(const std::array<Rgb, 4>& mean, uint8_t fg, uint8_t bg) const {
    const std::span<const unsigned> masks =
        style_.quadrants ? std::span<const unsigned>(k_all_masks) : k_half_masks;
    const Rgb fg_rgb = cell_colour_rgb(fg), bg_rgb = cell_colour_rgb(bg);
    std::pair<Cell, long> best{{}, -1};
    for (unsigned mask : masks) {
      for (unsigned m : {mask, 15 - mask}) {
        long error = 0;
        for (int q = 0; q < 4; ++q)
          error += colour_distance(mean[q], (m >> q) & 1 ? fg_rgb : bg_rgb);
        if (best.second < 0 || error < best.second) best = {{k_quadrant[m], fg, bg}, error};
      }
    }
    return best;
  }

  Cell cell(const std::array<Rgb, 4>& mean) const {
    const std::span<const unsigned> masks =
        style_.quadrants ? std::span<const unsigned>(k_all_masks) : k_half_masks;
    Cell best;
    long best_error = -1;
    for (unsigned mask : masks) {
      std::array<int, 2> r{}, g{}, b{}, n{};
      for (int q = 0; q < 4; ++q) {
        const int side = (mask >> q) & 1;
        r[side] += mean[q].r;
        g[side] += mean[q].g;
        b[side] += mean[q].b;
        ++n[side];
      }
      std::array<uint8_t, 2> colour{};
      for (int side = 0; side < 2; ++side) {
        if (n[side] == 0) continue;
        colour[side] = nearest({static_cast<uint8_t>(r[side] / n[side]),
                                static_cast<uint8_t>(g[side] / n[side]),
                                static_cast<uint8_t>(b[side] / n[side])});
      }
      long error = 0;
      for (int q = 0; q < 4; ++q)
        error += colour_distance(mean[q], cell_colour_rgb(colour[(mask >> q) & 1]));
      // Ties go to the first mask: a plain cell before a split one.
      if (best_error >= 0 && error >= best_error) continue;
      best_error = error;
      chosen_error_ = error;
      if (mask == 0 || colour[0] == colour[1]) {
        best = {U' ', colour[0], colour[0]};
      } else {
        best = {k_quadrant[mask], colour[1], colour[0]};
      }
    }
    return best;
  }

  struct Tone {
    Rgb rgb;
    uint8_t colour;  // the fixed terminal colour that shows it
  };

  const Video& video_;
  GraphicsStyle style_;
  std::array<uint8_t, 4> palette_{};
  std::vector<Tone> tones_;
  mutable long chosen_error_ = 0;  // the error of the last cell()
};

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

Grid render_graphics_screen(const Video& video, int columns, int rows, const GraphicsStyle& style) {
  Grid grid(columns, rows);
  if (video.mode() == ScreenMode::four_colour && style.depth != ColourDepth::none) {
    ToneCells(video, style).draw(grid);
  } else if (style.blocks && style.quadrants) {
    draw_blocks(GreyImage(video), grid, style.depth);
  } else if (style.braille) {
    draw_braille(GreyImage(video), grid);
  } else {
    draw_shades(GreyImage(video), grid);
  }
  overlay_text(video, grid);
  return grid;
}

}  // namespace platform::terminal
