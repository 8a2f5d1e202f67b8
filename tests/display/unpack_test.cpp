// Finding the packed data and unpacking it: header rules, run cases, data
// that ends early or goes on past the picture, 16-bit positions.
#include "engine/display/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using namespace layout;

struct BoundsCase {
  const char* name;
  bool header;
  int fork_length;  // bytes 85 and 86
  int file_length;
  int data_end;
};

TEST(FindDataBounds, TrustsTheForkLengthOnlyWithinItsLimits) {
  const BoundsCase cases[] = {
      {"no header: to the end", false, 0, 5000, 5000},
      {"no header, empty file", false, 0, 0, 0},
      {"converter file: fork ends at the file's end", true, 4872, 5000, 5000},
      {"fork padded by 100 bytes: stops at the fork's end", true, 4772, 5000, 4900},
      {"fork padded by 127 bytes", true, 4745, 5000, 4873},
      {"256 bytes after the fork: to the end", true, 4616, 5000, 5000},
      {"255 bytes after the fork: the fork's end", true, 4617, 5000, 4745},
      {"fork ending at offset 1,024: to the end", true, 896, 5000, 5000},
      {"fork ending at offset 1,025: trusted", true, 897, 1100, 1025},
      {"fork longer than the file: to the end", true, 4900, 5000, 5000},
      {"fork of 65,535 wraps to offset 127: to the end", true, 65535, 2000, 2000},
      // D + 256 wraps to 128 in 16 bits, which is not above L.
      {"fork ending at 65,408: D + 256 wraps, to the end", true, 65280, 65534, 65534},
      {"fork ending at 65,200 with 200 bytes after: trusted", true, 65072, 65400, 65200},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer file;
    file[1] = c.header ? 8 : 0;
    file[85] = static_cast<uint8_t>(c.fork_length >> 8);
    file[86] = static_cast<uint8_t>(c.fork_length);
    EXPECT_EQ(find_data_bounds(file, static_cast<uint16_t>(c.file_length)), c.data_end);
  }
}

TEST(FindDataBounds, AnyNonZeroByteZeroOrOneMeansAHeader) {
  Buffer file;
  file[0] = 1;  // byte 1 is 0: still a header
  file[85] = 0x0F;
  file[86] = 0x00;  // fork ends at 3968
  EXPECT_EQ(find_data_bounds(file, 4000), 3968);
  file[0] = 0;
  EXPECT_EQ(find_data_bounds(file, 4000), 4000);  // bytes 85 and 86 are not looked at
}

class UnpackTest : public ::testing::Test {
 protected:
  // The rows of the portrait bitmap in ink convention.
  Bytes unpacked_ink() {
    return ink_from_lit(std::span<const uint8_t>(rig.bitmap->data() + k_bitmap, k_bitmap_bytes));
  }
  void expect_dark_from(std::size_t offset) {
    const uint8_t* bitmap = rig.bitmap->data() + k_bitmap;
    const auto lit =
        std::find_if(bitmap + offset, bitmap + k_bitmap_bytes, [](uint8_t b) { return b; });
    EXPECT_EQ(lit - bitmap, static_cast<long>(k_bitmap_bytes)) << "first lit byte";
  }
  EngineRig rig;
};

TEST_F(UnpackTest, ConverterFileUnpacksToItsRows) {
  const Bytes ink = sample_ink();
  const Bytes file = macbinary_file(pack_rows(ink));
  rig.load(file);
  EXPECT_EQ(unpacked_ink(), ink);
  EXPECT_EQ(read_u16(*rig.bitmap, k_data_end), file.size());
  const ViewState v = rig.view();
  EXPECT_EQ(v.rows, 720);
  EXPECT_EQ(v.row_bytes, 72);
  EXPECT_EQ(v.window_bytes, 72);
}

TEST_F(UnpackTest, FileWithoutHeaderIsUnpackedFrom512) {
  const Bytes ink = sample_ink(7);
  for (uint8_t version : {0, 2}) {
    SCOPED_TRACE(version);
    rig.load(plain_file(pack_rows(ink), version));
    EXPECT_EQ(unpacked_ink(), ink);
  }
}

TEST_F(UnpackTest, PaddedDataForkStopsAtItsEnd) {
  // Ten rows of literal runs (the fork ends past offset 1,024); the padding
  // would be literal runs of lit bytes if it were unpacked.
  Bytes ink(k_row_bytes * 10);
  for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = i % 2;
  const Bytes file = macbinary_file(pack_rows(ink), -1, Bytes(100, 0x05));
  rig.load(file);
  EXPECT_EQ(read_u16(*rig.bitmap, k_data_end), file.size() - 100);
  const Bytes got = unpacked_ink();
  EXPECT_TRUE(std::equal(ink.begin(), ink.end(), got.begin()));
  expect_dark_from(ink.size());
}

TEST_F(UnpackTest, ResourceForkIsTakenAsDataWhileRowsRemain) {
  const Bytes rows = pack_rows(Bytes(k_row_bytes * 10, 0xFF));
  Bytes resource(300, 0);
  resource[0] = 0x81;  // 128 copies of ...
  resource[1] = 0x0F;
  rig.load(macbinary_file(rows, -1, resource));
  const Bytes ink = unpacked_ink();
  EXPECT_EQ(ink[k_row_bytes * 10], 0x0F);
  EXPECT_EQ(ink[k_row_bytes * 10 + 127], 0x0F);
  // then 171 more bytes of the fork, as literal runs of header 0 each with one 0 byte
  EXPECT_EQ(ink[k_row_bytes * 10 + 128], 0x00);
}

struct RunCase {
  const char* name;
  Bytes data;
  std::vector<std::pair<std::size_t, uint8_t>> ink;  // (offset, ink byte) expected
  std::size_t dark_from;                             // all bytes from here on dark
};

TEST_F(UnpackTest, RunCases) {
  Bytes literal_128{127};
  for (int i = 0; i < 128; ++i) literal_128.push_back(static_cast<uint8_t>(i));
  const RunCase cases[] = {
      // 129 copies: the 72 of row 1 and 57 of row 2.
      {"header 128 repeats 129 times across rows",
       {128, 0x00},
       {{0, 0x00}, {71, 0x00}, {72, 0x00}, {128, 0x00}},
       129},
      {"header 0 stores one byte", {0, 0x3C}, {{0, 0x3C}}, 1},
      {"header 127 stores 128 literal bytes", literal_128, {{0, 0}, {72, 72}, {127, 127}}, 128},
      {"header 255 repeats twice", {255, 0x81, 0, 0x42}, {{0, 0x81}, {1, 0x81}, {2, 0x42}}, 3},
      {"header 129 repeats 128 times", {129, 0x11}, {{0, 0x11}, {127, 0x11}}, 128},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    rig.load(plain_file(c.data));
    const Bytes ink = unpacked_ink();
    for (auto [offset, value] : c.ink) EXPECT_EQ(ink[offset], value) << "offset " << offset;
    expect_dark_from(c.dark_from);
  }
}

TEST_F(UnpackTest, DataThatEndsAtOnceGivesDarkRows) {
  const Bytes files[] = {Bytes{}, plain_file({}), macbinary_file({})};
  for (const Bytes& file : files) {
    SCOPED_TRACE(file.size());
    std::fill_n(rig.bitmap->data() + k_bitmap, k_bitmap_bytes, uint8_t{0x77});
    rig.load(file);
    expect_dark_from(0);
    EXPECT_EQ(rig.view().rows, 720);
  }
}

TEST_F(UnpackTest, DataEndingInRow300LeavesTheRestDark) {
  const Bytes ink = sample_ink(3);
  Bytes data = pack_rows(std::span<const uint8_t>(ink).first(299 * k_row_bytes));
  data.push_back(29);  // 30 literal bytes of row 300
  data.insert(data.end(), ink.begin() + 299 * k_row_bytes, ink.begin() + 299 * k_row_bytes + 30);
  rig.load(plain_file(data));
  const Bytes got = unpacked_ink();
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 299 * k_row_bytes + 30, ink.begin()));
  // Dark on the screen is ink everywhere.
  EXPECT_TRUE(std::all_of(got.begin() + 299 * k_row_bytes + 30, got.end(),
                          [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(UnpackTest, DataPastTheLastRowIsNotUsed) {
  const Bytes ink = sample_ink(4);
  Bytes data = pack_rows(ink);
  const Bytes more = pack_rows(Bytes(k_row_bytes * 20, 0x99));
  data.insert(data.end(), more.begin(), more.end());
  std::fill(rig.bitmap->bytes.begin() + k_bitmap + k_bitmap_bytes, rig.bitmap->bytes.end(),
            uint8_t{0x5A});
  rig.load(macbinary_file(data));
  EXPECT_EQ(unpacked_ink(), ink);
  EXPECT_TRUE(std::all_of(rig.bitmap->bytes.begin() + k_bitmap + k_bitmap_bytes,
                          rig.bitmap->bytes.end(), [](uint8_t b) { return b == 0x5A; }));
}

TEST_F(UnpackTest, BytesARunNeedsPastTheFileAreInk) {
  // Runs that need bytes past the end of the file take black ink for them,
  // whatever the buffer holds there (here the rest of an earlier file), so
  // everything missing is dark; bytes past the data's end that the file
  // does hold (a padded fork) are taken as they are.
  const Bytes literal_cut = plain_file({7, 1, 2, 3});    // 8 literal bytes, 3 there
  const Bytes repeat_cut = plain_file({0, 0x21, 0x81});  // 128 copies of a missing byte
  // Ten rows of literal runs (the fork ends past offset 1,024), then a
  // literal run of 3 that the fork ends in, padded to the file's end.
  Bytes rows(k_row_bytes * 10);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i % 2;
  Bytes fork = pack_rows(rows);
  fork.insert(fork.end(), {2, 0x33});
  const Bytes padded = macbinary_file(fork, -1, {0x44, 0x55, 0x66});
  struct Case {
    const char* name;
    Bytes file;
    std::size_t from;  // where the bytes below begin
    Bytes ink;         // then dark to the end
  };
  const Case cases[] = {
      {"a literal run cut off", literal_cut, 0, {1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"a repeat run without its byte", repeat_cut, 0, Bytes(1, 0x21)},
      {"a run into the padding", padded, k_row_bytes * 10, {0x33, 0x44, 0x55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(rig.file->bytes.begin(), rig.file->bytes.end(), uint8_t{0x0F});
    std::copy(c.file.begin(), c.file.end(), rig.file->bytes.begin());
    (*rig.bitmap)[k_request] = k_request_first_load;
    write_u16(*rig.bitmap, k_file_length, static_cast<uint16_t>(c.file.size()));
    engine_call(*rig.file, *rig.bitmap, *rig.video);
    const Bytes ink = unpacked_ink();
    EXPECT_EQ(Bytes(ink.begin() + c.from, ink.begin() + c.from + c.ink.size()), c.ink);
    // Dark: ink 0xFF to the end of the picture.
    EXPECT_TRUE(std::all_of(ink.begin() + c.from + c.ink.size(), ink.end(),
                            [](uint8_t b) { return b == 0xFF; }));
  }
}

TEST_F(UnpackTest, ReadPositionWrapsAtTheEndOfTheBuffer) {
  // A file of 65,536 bytes (65,534 counted) of one-byte literal runs, laid
  // out so that a run of 3 begins at 65,533: its bytes lie past the counted
  // length (ink), and the read position wraps, so the next header is read
  // at offset 1, below data_end.
  Bytes file(k_buffer_bytes, 0);
  file[512] = 1;  // a run of 2 puts the later headers on odd offsets
  file[513] = 0xA0;
  file[514] = 0xA1;
  uint8_t value = 0;
  for (std::size_t p = 515; p + 1 < 65533; p += 2) {
    file[p] = 0;
    file[p + 1] = value++;
  }
  file[65533] = 2;
  file[65534] = 0xB4;
  file[65535] = 0xB5;
  rig.load(file);
  const std::size_t stored = 2 + (65533 - 515) / 2;
  const Bytes ink = unpacked_ink();
  EXPECT_EQ(ink[stored - 1], static_cast<uint8_t>(value - 1));
  EXPECT_EQ(ink[stored], 0xFF);
  EXPECT_EQ(ink[stored + 1], 0xFF);
  EXPECT_EQ(ink[stored + 2], 0xFF);
  // Then header byte 1 (0): a literal run of byte 2; and so on from the start.
  EXPECT_EQ(ink[stored + 3], 0x00);
  EXPECT_EQ(rig.view().rows, 720);
}

}  // namespace
}  // namespace engine::test
