/*
 * Turns printer-art input into a placed and drawn picture in two passes over the same source.
 * measure_picture leaves the size in the state, place_picture derives tops and margins from it,
 * and draw_picture opens the input again and renders it segment by segment, so the measuring has
 * to come first. convert_bytes and convert_file run both passes on a source that the state holds
 * only for that time.
 */
#include "converter/conversion.h"

#include "converter/art_reader.h"
#include "converter/picture_writer.h"
#include "converter/render/render_line.h"
#include "engine/platform/video.h"

namespace converter {

namespace {

constexpr int k_white = 1;

// The closing of a pass: a failed read is reported, whatever else happened.
util::Result<PassEnd, InputError> finish_pass(ConversionState& st, PassEnd end) {
  // Read before close_input, so that the answer does not depend on what closing does to the
  // reader.
  const bool failed = st.reader.failed;
  close_input(st);
  if (failed) return util::fail(InputError::read_failed);
  return end;
}

// Centres `count` cells of `cell` pixels in a screen of `capacity` cells.
int centred(int capacity, int count, int cell) {
  // With 20 lines of 3 pixels on a screen of 66, the top is (66 - 20) * 3 / 2 = 69. A picture that
  // fills the screen or exceeds it starts at 0.
  return count < capacity ? ((capacity - count) * cell) / 2 : 0;
}

}  // namespace

util::Result<PassEnd, InputError> measure_picture(ConversionState& st) {
  st.picture_columns = 0;
  st.picture_lines = 0;
  st.picture_high_bytes = 0;
  st.picture_unknown_chars = 0;
  if (auto opened = open_input(st); !opened) return util::fail(opened.error());
  // Has to follow open_input, because opening resets the reader.
  st.reader.count_unknown = st.charset != Charset::bytes;
  while (true) {
    read_segment(st);
    // A segment that ends with the data adds neither width nor line; draw_picture leaves it out in
    // the same way.
    if (st.line_end == k_end_of_data) break;
    if (st.stop_requested()) return finish_pass(st, PassEnd::stopped);
    const int length = segment_width(st);
    if (length > st.picture_columns) st.picture_columns = length;
    if (st.line_end == k_line_feed) ++st.picture_lines;
  }
  st.picture_high_bytes = st.reader.high_bytes;
  st.picture_unknown_chars = st.reader.unknown_chars;
  return finish_pass(st, PassEnd::complete);
}

void place_picture(ConversionState& st) {
  using namespace render;
  if (st.OPTN == Optn::conversion) {
    st.top_normal = k_strip_top;
    st.top_squeezed = k_strip_top;
  } else if (!st.squeezed()) {
    st.top_normal = centred(k_screen_lines_normal, st.picture_lines, k_cell_height_normal);
  } else {
    st.top_squeezed = centred(k_screen_lines_squeezed, st.picture_lines, k_cell_height_squeezed);
  }
  st.left_margin_normal = centred(k_screen_columns_normal, st.picture_columns, k_cell_width_normal);
  st.left_margin_squeezed =
      centred(k_screen_columns_squeezed, st.picture_columns, k_cell_width_squeezed);
}

util::Result<PassEnd, InputError> draw_picture(ConversionState& st) {
  place_picture(st);
  platform::Video& video = st.platform.video();
  video.set_two_colour_mode();
  video.fill_rectangle(0, 0, platform::k_graphics_width - 1, platform::k_graphics_height - 1,
                       k_white);
  st.lines_done = 0;
  st.new_line_pending = true;
  if (auto opened = open_input(st); !opened) return util::fail(opened.error());
  const bool conversion = st.OPTN == Optn::conversion;
  if (!st.squeezed()) {
    st.pen_y = st.top_normal;
    st.line_limit = conversion ? k_picture_lines_normal : k_screen_lines_normal;
  } else {
    st.pen_y = st.top_squeezed;
    st.line_limit = conversion ? k_picture_lines_squeezed : k_screen_lines_squeezed;
  }

  while (true) {
    read_segment(st);
    if (st.line_end == k_end_of_data || st.stop_requested()) break;
    const int length = prepare_segment(st);
    // The capture comes before the first segment of a new line is rendered, when all segments of
    // the line before it have been drawn.
    if (st.new_line_pending) {
      st.new_line_pending = false;
      capture_line(st);
    }
    if (st.line_end == k_line_feed) {
      ++st.lines_done;
      st.new_line_pending = true;
    }
    st.line_length = length;
    render::render_line(st);
    // The line that takes lines_done past the limit is still drawn, but
    // never captured.
    if (st.line_limit < st.lines_done) break;
  }

  // The loop captures only when a further line begins, so the last one is left for here. A stopped
  // pass comes through here too; only its result tells it apart.
  capture_line(st);
  if (st.squeezed()) capture_line(st);  // the row carried over into row 80
  if (conversion) pad_rows(st);
  return finish_pass(st, st.stop_requested() ? PassEnd::stopped : PassEnd::complete);
}

namespace {

// Both passes over the input that the caller has put into st.
util::Result<void, InputError> convert_input(ConversionState& st, const std::string& name) {
  st.input_path = name;
  st.OPTN = Optn::conversion;
  auto measured = measure_picture(st);
  // A failed measurement skips the drawing and passes its error on. A stopped one does not, and
  // draw_picture then meets the same request.
  auto drawn = measured ? draw_picture(st) : util::Result<PassEnd, InputError>(measured);
  if (!drawn) return util::fail(drawn.error());
  return {};
}

}  // namespace

util::Result<void, InputError> convert_bytes(ConversionState& st, host::Bytes bytes,
                                             const std::string& name) {
  st.input_bytes = std::move(bytes);
  auto done = convert_input(st, name);
  // Released after a failure too, but not between the passes, as each opens the input anew.
  st.input_bytes.reset();
  return done;
}

util::Result<void, InputError> convert_file(ConversionState& st,
                                            std::shared_ptr<const host::FileReader> file,
                                            const std::string& name) {
  st.input_file = std::move(file);
  auto done = convert_input(st, name);
  st.input_file.reset();
  return done;
}

}  // namespace converter
