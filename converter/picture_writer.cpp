#include "converter/picture_writer.h"

#include <algorithm>
#include <cstring>

#include "converter/row_packing.h"
#include "engine/platform/video.h"

namespace converter {

namespace {

constexpr int k_white = 1;
constexpr int k_black = 0;
constexpr uint8_t k_blank_row_header = 185;  // a repeat of 72 bytes (257 - 72)

void store_data_length(ConversionState& st) {
  const int32_t length = st.write_pos - k_header_bytes;
  st.file_buffer[k_data_length_high_offset] = static_cast<uint8_t>((length / 256) & 0xFF);
  st.file_buffer[k_data_length_low_offset] = static_cast<uint8_t>(length % 256);
}

void capture_strip(ConversionState& st) {
  platform::Video& video = st.platform.video();
  for (int y = k_strip_top; y <= k_strip_top + 1; ++y) {
    read_screen_row(st, y);
    pack_row(st);
  }
  const int last = platform::k_graphics_width - 1;
  if (!st.squeezed()) {
    read_screen_row(st, k_strip_top + 2);
    pack_row(st);
    video.fill_rectangle(0, k_strip_top, last, k_strip_top + 2, k_white);
    st.pen_y = st.top_normal;
  } else {
    // A squeezed block is a row taller than its line: the third row of this
    // line is the first row of the next one.
    video.copy_row(k_strip_top + 2, k_strip_top);
    video.fill_rectangle(0, k_strip_top + 1, last, k_strip_top + 2, k_white);
    st.pen_y = st.top_squeezed;
  }
}

}  // namespace

void capture_line(ConversionState& st) {
  if (st.OPTN == Optn::preview) return;
  if (st.lines_done == 0) {
    start_picture(st);
  } else if (st.line_limit >= st.lines_done) {
    capture_strip(st);
  }
}

void start_picture(ConversionState& st) {
  platform::Video& video = st.platform.video();
  video.locate(9, 5);
  video.print(" Following is the Pixel Processing Area: ");
  video.horizontal_line(0, platform::k_graphics_width - 1, k_strip_top - 1, k_black);
  video.horizontal_line(0, platform::k_graphics_width - 1, k_strip_top + 3, k_black);
  video.locate(12, 5);
  video.print(" Please Wait ... ");

  st.rows_written = 0;
  st.write_pos = k_picture_data_offset;
  // The name field holds 63 characters; a longer name is cut there.
  const std::size_t n = std::min<std::size_t>(st.input_path.size(), k_name_max);
  st.name_prefix.assign(1, '\0');
  st.name_prefix += static_cast<char>(n);
  st.name_prefix.append(st.input_path, 0, n);

  std::fill_n(st.file_buffer.data(), k_picture_data_offset, uint8_t{0});
  std::memcpy(st.file_buffer.data(), st.name_prefix.data(), st.name_prefix.size());
  std::memcpy(st.file_buffer.data() + k_file_type_offset, "PNTGPANT", 8);
  st.file_buffer[k_finder_flags_offset] = 1;
  store_data_length(st);
}

void read_screen_row(ConversionState& st, int y) {
  st.platform.video().read_row(k_strip_left, y, st.screen_row);
}

int pack_screen_row(std::span<const uint8_t, k_screen_row_bytes> row,
                    std::span<uint8_t, k_packed_row_max> packed) {
  return pack_row_bytes(row, packed);
}

void pack_row(ConversionState& st) {
  st.packed_length = pack_screen_row(st.screen_row, st.packed_row);
  append_row(st);
  append_row(st);
}

void append_row(ConversionState& st) {
  if (st.rows_written >= k_picture_rows) return;
  std::memcpy(st.file_buffer.data() + st.write_pos, st.packed_row.data(),
              static_cast<std::size_t>(st.packed_length));
  st.write_pos += st.packed_length;
  store_data_length(st);
  ++st.rows_written;
}

void pad_rows(ConversionState& st) {
  while (st.rows_written < k_picture_rows) {
    st.packed_row[0] = k_blank_row_header;
    st.packed_row[1] = 0;
    st.packed_length = 2;
    append_row(st);
  }
}

std::span<const uint8_t> picture_bytes(const ConversionState& st) {
  return {st.file_buffer.data(), static_cast<std::size_t>(st.write_pos)};
}

util::Result<void, dos::Error> save_picture(ConversionState& st) {
  dos::Dos& dos = st.platform.dos();
  auto handle = dos.create_new(st.output_path);
  if (!handle) return util::fail(handle.error());
  // A new file takes its name only when it is closed complete; after a
  // failed write or close nothing of ours stands under that name, so there
  // is nothing to remove (a file of that name is somebody else's).
  auto written = dos.write(*handle, picture_bytes(st));
  auto closed = dos.close(*handle);
  if (!written) return util::fail(written.error());
  if (!closed) return util::fail(closed.error());
  return {};
}

}  // namespace converter
