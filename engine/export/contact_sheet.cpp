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
constexpr int k_thumbnail_width =
    (k_sheet_thumbnail_size * k_picture_width + k_picture_height / 2) / k_picture_height;

struct Canvas {
  int width;
  int height;
  std::vector<uint8_t> grey;
  void put(int x, int y, uint8_t value) {
    if (x >= 0 && x < width && y >= 0 && y < height)
      grey[static_cast<std::size_t>(y) * width + x] = value;
  }
};

// A name in the font's characters: printable ASCII as it is, anything else
// (the bytes of other UTF-8 characters) as "?".
std::string font_text(const std::string& name, std::size_t max_chars) {
  std::string text;
  for (std::size_t i = 0; i < name.size() && text.size() < max_chars; ++i) {
    const auto ch = static_cast<unsigned char>(name[i]);
    if (ch >= 0x80) {
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
      text += '?';
    } else {
      text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
    }
  }
  return text;
}

void draw_text(Canvas& canvas, int x, int y, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = platform::glyph(static_cast<uint8_t>(text[i]));
    for (int row = 0; row < k_glyph_size; ++row) {
      for (int col = 0; col < k_glyph_size; ++col) {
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
  std::fill(band.grey.begin(), band.grey.begin() + static_cast<std::size_t>(width) * k_gap,
            k_paper);
  if (auto top = writer.write_rows({band.grey.data(), static_cast<std::size_t>(width) * k_gap});
      !top)
    return top;
  const auto max_chars = static_cast<std::size_t>(cell_width / k_glyph_size);
  const std::size_t per_batch = std::max<std::size_t>(band_rows, 1) * columns;
  for (std::size_t first = 0; first < count; first += per_batch) {
    const std::size_t wanted = std::min(per_batch, count - first);
    const std::vector<SheetEntry> batch = entries(first, wanted);
    for (std::size_t row_first = 0; row_first < wanted; row_first += columns) {
      std::fill(band.grey.begin(), band.grey.end(), k_paper);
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
