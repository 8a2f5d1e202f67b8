#include "engine/export/contact_sheet.h"

#include <algorithm>

#include "engine/export/picture_export.h"
#include "engine/format/png_writer.h"
#include "engine/platform/font.h"

namespace picture_export {

namespace {

constexpr int k_gap = 8;        // around and between the cells
constexpr int k_label_gap = 4;  // between a thumbnail and its name
constexpr int k_glyph_size = 8;
constexpr uint8_t k_paper = 255;  // the sheet
constexpr uint8_t k_ink = 0;      // the names
// A cell's frame, a grey line in the gap around its thumbnail and name, so
// that a white picture's name is clearly its own and no neighbour's.
constexpr uint8_t k_frame = 160;
constexpr int k_frame_gap = 3;  // from the thumbnail and the name to the frame
// The last character of a name cut to its cell ("»" in code page 437).
constexpr uint8_t k_cut_mark = 0xAF;
// Rounded to the nearest pixel: (128 * 576 + 360) / 720 = 102.
constexpr int k_thumbnail_width =
    (k_sheet_thumbnail_size * k_picture_width + k_picture_height / 2) / k_picture_height;

struct Canvas {
  int width;
  int height;
  std::vector<uint8_t> grey;
  // Pixels outside the sheet are dropped, but nothing here holds a thumbnail or a name to its own
  // cell.
  void put(int x, int y, uint8_t value) {
    if (x >= 0 && x < width && y >= 0 && y < height)
      grey[static_cast<std::size_t>(y) * width + x] = value;
  }
};

// A name in the font's characters: printable ASCII as it is, anything else
// (the bytes of other UTF-8 characters) as "?". A name longer than
// max_chars ends with the cut mark in the last place.
std::string font_text(const std::string& name, std::size_t max_chars) {
  std::string text;
  for (std::size_t i = 0; i < name.size() && text.size() <= max_chars; ++i) {
    const auto ch = static_cast<unsigned char>(name[i]);
    if (ch >= 0x80) {
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
      text += '?';
    } else {
      text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
    }
  }
  if (text.size() > max_chars) {
    text.resize(max_chars - 1);
    text += static_cast<char>(k_cut_mark);
  }
  return text;
}

// The frame of the cell whose thumbnail starts at x0, in the band of its
// grid row from top (the row above the band's first, negative, or in it) to
// bottom; the parts outside the canvas are left out, so that a frame is
// drawn piecewise in the bands it crosses.
void draw_frame(Canvas& canvas, int x0, int top, int bottom) {
  const int left = x0 - k_frame_gap;
  const int right = x0 + k_thumbnail_width + k_frame_gap - 1;
  for (int x = left; x <= right; ++x) {
    canvas.put(x, top, k_frame);
    canvas.put(x, bottom, k_frame);
  }
  for (int y = std::max(top, 0); y <= std::min(bottom, canvas.height - 1); ++y) {
    canvas.put(left, y, k_frame);
    canvas.put(right, y, k_frame);
  }
}

void draw_text(Canvas& canvas, int x, int y, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = platform::glyph(static_cast<uint8_t>(text[i]));
    for (int row = 0; row < k_glyph_size; ++row) {
      for (int col = 0; col < k_glyph_size; ++col) {
        // Bit 7 of a glyph row is its leftmost pixel; clear bits leave the paper as it is.
        if ((glyph[row] >> (7 - col)) & 1)
          canvas.put(x + static_cast<int>(i) * k_glyph_size + col, y + row, k_ink);
      }
    }
  }
}

}  // namespace

format::Image sheet_thumbnail(std::span<const uint8_t> file_bytes) {
  return area_average(unpack_picture_file(file_bytes), k_thumbnail_width, k_sheet_thumbnail_size);
}

util::Result<void, std::string> write_contact_sheet(std::size_t count, std::size_t band_rows,
                                                    const SheetEntries& entries,
                                                    const format::PngSink& sink) {
  if (count == 0) return util::fail(std::string("a contact sheet needs pictures"));
  const int columns = static_cast<int>(std::min<std::size_t>(count, k_sheet_columns));
  const std::size_t rows = (count + columns - 1) / columns;
  const int cell_width = k_thumbnail_width + k_gap;
  const int cell_height = k_sheet_thumbnail_size + k_label_gap + k_glyph_size + k_gap;
  const int width = k_gap + columns * cell_width;
  // A PNG is at most 2^31 - 1 rows high.
  if (rows > static_cast<std::size_t>((0x7fffffff - k_gap) / cell_height))
    return util::fail(std::string("too many pictures for one contact sheet"));
  const int height = k_gap + static_cast<int>(rows) * cell_height;
  auto png = format::start_png_gray8(width, height, sink);
  if (!png) return util::fail(png.error());
  format::PngRowWriter& writer = **png;
  // One row of the grid: its cells and the gap under them.
  Canvas band{width, cell_height,
              std::vector<uint8_t>(static_cast<std::size_t>(width) * cell_height)};
  // A frame runs from k_frame_gap rows above its thumbnail (in the gap
  // above: the sheet's top, or the band above) to as far below its name.
  const int frame_top = -k_frame_gap;
  const int frame_bottom = k_sheet_thumbnail_size + k_label_gap + k_glyph_size + k_frame_gap - 1;
  const auto frames_of_row = [&](Canvas& canvas, std::size_t first, int shift) {
    for (std::size_t i = first; i < std::min(first + columns, count); ++i) {
      draw_frame(canvas, k_gap + static_cast<int>(i - first) * cell_width, frame_top + shift,
                 frame_bottom + shift);
    }
  };
  Canvas top{width, k_gap, std::vector<uint8_t>(static_cast<std::size_t>(width) * k_gap, k_paper)};
  frames_of_row(top, 0, k_gap);
  if (auto written = writer.write_rows(top.grey); !written) return written;
  const auto max_chars = static_cast<std::size_t>(cell_width / k_glyph_size);
  const std::size_t per_batch = std::max<std::size_t>(band_rows, 1) * columns;
  for (std::size_t first = 0; first < count; first += per_batch) {
    const std::size_t wanted = std::min(per_batch, count - first);
    const std::vector<SheetEntry> batch = entries(first, wanted);
    for (std::size_t row_first = 0; row_first < wanted; row_first += columns) {
      std::fill(band.grey.begin(), band.grey.end(), k_paper);
      const std::size_t grid_first = first + row_first;
      frames_of_row(band, grid_first, 0);
      // The tops of the next row's frames, in this row's gap below.
      frames_of_row(band, grid_first + columns, cell_height);
      for (std::size_t i = row_first; i < std::min(row_first + columns, batch.size()); ++i) {
        const SheetEntry& entry = batch[i];
        const int x0 = k_gap + static_cast<int>(i - row_first) * cell_width;
        const format::Image& thumb = entry.thumbnail;
        for (int y = 0; y < thumb.height; ++y) {
          for (int x = 0; x < thumb.width; ++x)
            band.put(x0 + x, y, thumb.samples[static_cast<std::size_t>(y) * thumb.width + x]);
        }
        const std::string text = font_text(entry.name, max_chars);
        const int text_x =
            x0 + (k_thumbnail_width - static_cast<int>(text.size()) * k_glyph_size) / 2;
        draw_text(band, text_x, k_sheet_thumbnail_size + k_label_gap, text);
      }
      if (auto written = writer.write_rows(band.grey); !written) return written;
    }
  }
  return writer.finish();
}

}  // namespace picture_export
