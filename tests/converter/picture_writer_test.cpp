/*
 * Checks the way from screen pixels to a saved picture: a strip of the screen is read into a
 * 72-byte row, packed into runs, appended to the file buffer twice, padded to 720 rows and written
 * to disk. The packing cases work on plain arrays; the others share one converter state through a
 * fixture and drive its steps directly. A picture has to be started before rows are added, since
 * starting it resets the write position and the row count, and padded before it is decoded or
 * saved in full.
 */
#include "converter/picture_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "tests/converter/converter_rig.h"

namespace converter {
namespace {

using Row = std::array<uint8_t, k_screen_row_bytes>;
using Bytes = std::vector<uint8_t>;

Bytes pack(const Row& row) {
  std::array<uint8_t, k_packed_row_max> packed{};
  const int n = pack_screen_row(row, packed);
  // The packer returns how many bytes it used; the rest of the array is filler and is dropped.
  return Bytes(packed.begin(), packed.begin() + n);
}

Row filled(uint8_t value) {
  Row row;
  row.fill(value);
  return row;
}

// Unpacks one row; -1 marks an error.
std::vector<int> unpack(const Bytes& packed) {
  // Holds ints so that -1 cannot be mistaken for a byte value.
  std::vector<int> out;
  for (std::size_t p = 0; p < packed.size();) {
    const int h = packed[p++];
    if (h < 128) {
      for (int i = 0; i <= h && p < packed.size(); ++i) out.push_back(packed[p++]);
    } else if (p < packed.size()) {
      out.insert(out.end(), static_cast<std::size_t>(257 - h), packed[p++]);
    } else {
      out.push_back(-1);
    }
  }
  return out;
}

// Packed bytes are the inverse of the screen's, where a set bit is white, so a white row packs as
// 72 zeros: {185, 0}. Only three or more equal neighbours become a run; two stay literal, as in
// the row that ends 1, 0xED, 0xED.
TEST(PackScreenRow, Cases) {
  Row distinct;
  std::iota(distinct.begin(), distinct.end(), uint8_t{0});
  Row alternating;
  for (int i = 0; i < k_screen_row_bytes; ++i) alternating[i] = i % 2 ? 0x55 : 0xAA;
  Row two_equal_at_end = filled(0xFF);
  two_equal_at_end[70] = two_equal_at_end[71] = 0x12;
  Row run_of_three = distinct;
  run_of_three[10] = run_of_three[11] = run_of_three[12] = 0x77;
  Row three_at_end = distinct;
  three_at_end[69] = three_at_end[70] = three_at_end[71] = 0x33;
  // The bytes go 0, 0, 1, 1 and so on up to 35, 35, so no run forms and the row takes its 72 bytes
  // and one header.
  Row pairs;
  for (int i = 0; i < k_screen_row_bytes; ++i) pairs[i] = static_cast<uint8_t>(i / 2);

  struct Case {
    const char* name;
    Row row;
    Bytes head;  // the first packed bytes
    std::size_t length;
  };
  const Case cases[] = {
      {"white row", filled(0xFF), {185, 0}, 2},
      {"72 equal bytes", filled(0x0F), {185, 0xF0}, 2},
      {"no three equal neighbours", alternating, {71, 0x55, 0xAA}, 73},
      {"row ending in two equal bytes", two_equal_at_end, {187, 0x00, 1, 0xED, 0xED}, 5},
      {"run of three inside", run_of_three, {9, 0xFF, 0xFE}, 1 + 10 + 2 + 1 + 59},
      {"run of three at the end", three_at_end, {68, 0xFF}, 1 + 69 + 2},
      {"pairs never run", pairs, {71, 0xFF, 0xFF, 0xFE}, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes packed = pack(c.row);
    EXPECT_EQ(packed.size(), c.length);
    ASSERT_GE(packed.size(), c.head.size());
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + static_cast<long>(c.head.size())), c.head);
    std::vector<int> expected;
    for (uint8_t b : c.row) expected.push_back(b ^ 0xFF);
    EXPECT_EQ(unpack(packed), expected);
  }
  const Bytes inside = pack(run_of_three);
  // Offset 11 follows the first header and its ten literals. 254 repeats 0x88, the inverse of
  // 0x77, three times, and 58 announces the last 59 literals.
  EXPECT_EQ(Bytes(inside.begin() + 11, inside.begin() + 14), (Bytes{254, 0x88, 58}));
  const Bytes at_end = pack(three_at_end);
  EXPECT_EQ(Bytes(at_end.end() - 2, at_end.end()), (Bytes{254, 0xCC}));
}

class PictureWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Black pixels left on the screen would be captured as ink.
    rig.white_screen();
    st.OPTN = Optn::conversion;
    st.input_path = "ABC";
  }
  Bytes header() const {
    return Bytes(st.file_buffer.data(), st.file_buffer.data() + k_picture_data_offset);
  }
  testing::Rig rig;
  // Bound to the state inside the rig, so it must stay declared after it.
  ConversionState& st = *rig.st;
};

TEST_F(PictureWriterTest, StartPictureWritesTheHeaderAndTheProcessingArea) {
  st.file_buffer.bytes.fill(0xEE);  // left over from an earlier picture
  start_picture(st);
  Bytes expected(k_picture_data_offset, 0);
  expected[1] = 3;
  expected[2] = 'A';
  expected[3] = 'B';
  expected[4] = 'C';
  const std::string type = "PNTGPANT";
  std::copy(type.begin(), type.end(), expected.begin() + 65);
  expected[73] = 1;
  // Bytes 83 to 86 hold the data length, high byte first, without the 128 bytes in front: 640 -
  // 128 = 512 = 2 * 256.
  expected[85] = 2;  // 512 bytes of data so far
  EXPECT_EQ(header(), expected);
  EXPECT_EQ(st.write_pos, 640);
  EXPECT_EQ(st.rows_written, 0);
  EXPECT_EQ(st.name_prefix, std::string("\0\3ABC", 5));

  platform::Video& v = rig.pf->video();
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(v.pixel(x, 79), 0) << x;
    ASSERT_EQ(v.pixel(x, 83), 0) << x;
    ASSERT_EQ(v.pixel(x, 80), 1) << x;
  }
  // The two texts are drawn in their cells (white on black on this screen).
  EXPECT_EQ(v.pixel(39, 64), 0);  // cell at row 9, column 5: the leading blank
  // Cells count from 1 and are 8 pixels square: row 9 starts at y 64, row 12 at y 88, and column 5
  // covers x 32 to 39.
  EXPECT_EQ(v.pixel(39, 88), 0);  // row 12
}

// The name field is bytes 2 to 64, so 63 of the 70 letters fit and the type at byte 65 stays
// intact.
TEST_F(PictureWriterTest, LongNameIsCutToTheNameField) {
  st.input_path = std::string(70, 'N');
  start_picture(st);
  EXPECT_EQ(st.file_buffer[1], 63);
  EXPECT_EQ(st.file_buffer[64], 'N');
  EXPECT_EQ(st.file_buffer[65], 'P');
}

TEST_F(PictureWriterTest, DataLengthBytes) {
  start_picture(st);
  st.packed_row[0] = 185;
  st.packed_row[1] = 0;
  st.packed_length = 2;
  // Placed so that the two packed bytes end at 10000: the length is 10000 - 128 = 9872 = 38 * 256
  // + 144, which needs both low bytes.
  st.write_pos = 10000 - 2;
  append_row(st);
  EXPECT_EQ(st.write_pos, 10000);
  EXPECT_EQ(st.file_buffer[83], 0);
  EXPECT_EQ(st.file_buffer[84], 0);
  EXPECT_EQ(st.file_buffer[85], 38);
  EXPECT_EQ(st.file_buffer[86], 144);
}

TEST_F(PictureWriterTest, RowsAreStoredTwiceAndPaddedTo720) {
  start_picture(st);
  st.screen_row = filled(0xFF);
  st.screen_row[0] = 0x7F;
  pack_row(st);
  EXPECT_EQ(st.rows_written, 2);
  // One literal 0x80 for the single black pixel, then 257 - 186 = 71 white bytes; the same four
  // bytes again for the second copy.
  const Bytes twice = {0, 0x80, 186, 0, 0, 0x80, 186, 0};
  EXPECT_EQ(Bytes(st.file_buffer.data() + 640, st.file_buffer.data() + 648), twice);
  pad_rows(st);
  EXPECT_EQ(st.rows_written, 720);
  // The 718 missing rows are white and take two bytes each.
  EXPECT_EQ(st.write_pos, 640 + 8 + 718 * 2);
  pack_row(st);  // beyond 720 rows nothing is written
  EXPECT_EQ(st.write_pos, 640 + 8 + 718 * 2);
  const auto rows = testing::decode_rows(Bytes(picture_bytes(st).begin(), picture_bytes(st).end()));
  ASSERT_EQ(rows.size(), 720u * 72);
  EXPECT_EQ(rows[0], 0x80);
  EXPECT_EQ(rows[72], 0x80);
  EXPECT_EQ(rows[144], 0x00);
  const int length = st.write_pos - 128;
  EXPECT_EQ(st.file_buffer[85], length / 256);
  EXPECT_EQ(st.file_buffer[86], length % 256);
}

// 72 bytes of 8 pixels from x 32 end at x 607, so black pixels at 31 and 608 must not show. The
// leftmost pixel of a byte is its highest bit: x 32 clears 0x80, x 607 clears 0x01.
TEST_F(PictureWriterTest, ScreenRowIsTakenFromColumns32To607) {
  platform::Video& v = rig.pf->video();
  v.set_pixel(31, 80, 0);
  v.set_pixel(608, 80, 0);
  read_screen_row(st, 80);
  EXPECT_EQ(st.screen_row, filled(0xFF));
  v.set_pixel(32, 80, 0);
  v.set_pixel(607, 80, 0);
  read_screen_row(st, 80);
  EXPECT_EQ(st.screen_row[0], 0x7F);
  EXPECT_EQ(st.screen_row[71], 0xFE);
}

TEST_F(PictureWriterTest, CaptureLine) {
  platform::Video& v = rig.pf->video();
  st.top_normal = st.top_squeezed = 80;
  st.line_limit = 120;

  st.lines_done = 0;
  capture_line(st);  // starts the picture
  EXPECT_EQ(st.write_pos, 640);

  // Normal: three rows captured, each twice; the strip white again.
  st.lines_done = 1;
  // A diagonal, one pixel further right in each row, so that the decoded rows start with 0x80,
  // 0x40 and 0x20 and a mixed-up order would show.
  for (int y = 80; y <= 82; ++y) v.set_pixel(32 + (y - 80), y, 0);
  // The pen stands on the first row below the line, so rows 80 to 82 are taken.
  st.pen_y = 83;
  capture_line(st);
  EXPECT_EQ(st.rows_written, 6);
  EXPECT_EQ(st.pen_y, 80);
  for (int y = 80; y <= 82; ++y) EXPECT_EQ(v.pixel(32 + (y - 80), y), 1);

  // Squeezed: two rows captured; row 82 carried over into row 80.
  st.sizing = Sizing::squeezed;
  v.set_pixel(40, 81, 0);
  v.set_pixel(50, 82, 0);
  // Row 82 is now at the pen and not captured; its pixel has to move to the top for the next line.
  st.pen_y = 82;
  capture_line(st);
  EXPECT_EQ(st.rows_written, 10);
  EXPECT_EQ(st.pen_y, 80);
  EXPECT_EQ(v.pixel(50, 80), 0);
  EXPECT_EQ(v.pixel(40, 81), 1);
  EXPECT_EQ(v.pixel(50, 82), 1);

  // Past the line limit, and in a preview, nothing happens.
  st.lines_done = 121;
  capture_line(st);
  EXPECT_EQ(st.rows_written, 10);
  // Back within the limit, so that only the preview setting can stop the capture.
  st.lines_done = 5;
  st.OPTN = Optn::preview;
  capture_line(st);
  EXPECT_EQ(st.rows_written, 10);

  const auto rows = [&] {
    // The decoder expects all 720 rows, and only ten have been captured.
    pad_rows(st);
    return testing::decode_rows(Bytes(picture_bytes(st).begin(), picture_bytes(st).end()));
  }();
  ASSERT_EQ(rows.size(), 720u * 72);
  const uint8_t expected_first[] = {0x80, 0x80, 0x40, 0x40, 0x20, 0x20};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r) * 72], expected_first[r]);
  // Rows 6 and 7 hold the empty screen row 80. Pixel 40 is the first of the second byte, (40 - 32)
  // / 8 = 1.
  EXPECT_EQ(rows[8 * 72 + 1], 0x80);  // x 40 in row 81, stored as rows 8 and 9
  EXPECT_EQ(rows[9 * 72 + 1], 0x80);
}

TEST_F(PictureWriterTest, SavePictureWritesTheFileOnceOnly) {
  start_picture(st);
  pad_rows(st);
  st.output_path = "C:\\OUT.MAC";
  ASSERT_TRUE(save_picture(st).ok());
  const Bytes saved = testing::read_host_file(rig.dir.path() / "OUT.MAC");
  EXPECT_EQ(saved, Bytes(picture_bytes(st).begin(), picture_bytes(st).end()));
  EXPECT_EQ(saved.size(), 640u + 720 * 2);

  // Another name gives a different header, so the comparison at the end would notice if the first
  // file had been overwritten.
  st.input_path = "OTHER";
  start_picture(st);
  pad_rows(st);
  auto again = save_picture(st);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), dos::Error::file_exists);
  EXPECT_EQ(testing::read_host_file(rig.dir.path() / "OUT.MAC"), saved);
}

}  // namespace
}  // namespace converter
