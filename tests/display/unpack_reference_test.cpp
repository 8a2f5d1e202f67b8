// The unpacker against a plain byte-at-a-time unpacker, on many random and
// hostile inputs: random runs, rows of runs that end exactly at row ends,
// runs across rows and across the picture's end, data ending in the middle
// of a run (in a file that ends there, or goes on), reads that wrap at the end of the file buffer,
// and whole buffers of noise. Both start from the same bitmap buffer of noise, so a byte stored
// where it does not belong shows as well as a wrong one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/display/layout.h"
#include "engine/display/unpack.h"

namespace engine::test {
namespace {

using namespace layout;
using Bytes = std::vector<uint8_t>;

// One byte at a time with the row and column kept as such: a header is
// read only while p is below data_end (never beyond the file's length), the
// bytes of a run are taken as they are up to the file's end and are ink
// (255) after it, and the first byte due after the last one of row 720 ends
// it.
void reference_unpack(const Buffer& file, uint16_t data_end, uint16_t file_length, Buffer& bitmap) {
  data_end = std::min(data_end, file_length);
  uint16_t p = file[0] == 0 && file[1] == 0 ? 512 : 640;
  // A run's bytes counted on from its header, without wrapping: those at
  // file_length and after are not the file's.
  std::size_t at = 0;
  auto run_byte = [&]() -> uint8_t { return at < file_length ? file[at++] : (++at, 255); };
  int row = 1;
  int column = 0;
  uint8_t state = k_unpack_header;
  // Stores one byte; false once the picture is complete.
  auto store = [&](uint8_t value) {
    if (column == k_portrait_row_bytes) {
      column = 0;
      if (++row > k_portrait_rows) return false;
    }
    bitmap[k_bitmap + (row - 1) * k_portrait_row_bytes + column++] = static_cast<uint8_t>(~value);
    return true;
  };
  bool complete = false;
  while (!complete && p < data_end) {
    const uint8_t header = file[p++];
    at = p;
    if (header <= 127) {
      state = k_unpack_literal;
      for (int n = 0; n <= header && !complete; ++n) complete = !store(run_byte());
    } else {
      state = k_unpack_repeat;
      const uint8_t value = run_byte();
      for (int n = 0; n < 257 - header && !complete; ++n) complete = !store(value);
    }
    p = static_cast<uint16_t>(at);
    if (!complete) state = k_unpack_header;
  }
  if (!complete) {
    // Dark from byte column of row on.
    for (std::size_t i = (row - 1) * k_portrait_row_bytes + column; i < k_bitmap_bytes; ++i)
      bitmap[k_bitmap + i] = 0;
  }
  bitmap[k_unpack_state] = state;
  write_u16(bitmap, k_view + k_field_rows, k_portrait_rows);
  write_u16(bitmap, k_view + k_field_row_bytes, k_portrait_row_bytes);
  write_u16(bitmap, k_view + k_field_window_bytes, k_portrait_window_bytes);
}

class UnpackReferenceTest : public ::testing::Test {
 protected:
  UnpackReferenceTest() {
    for (auto& b : noise->bytes) b = static_cast<uint8_t>(random());
  }
  // Fills the whole file buffer with noise, for the bytes a run takes past
  // the data, and marks the file as with or without a header.
  void noise_file(bool header) {
    copy_noise(*file);
    file->bytes[0] = 0;
    file->bytes[1] = header ? static_cast<uint8_t>(1 + random() % 63) : 0;
  }
  // The noise, turned by a random number of bytes: cheap and never the same.
  void copy_noise(Buffer& to) {
    const std::size_t turn = random() % k_buffer_bytes;
    std::memcpy(to.data(), noise->data() + turn, k_buffer_bytes - turn);
    std::memcpy(to.data() + k_buffer_bytes - turn, noise->data(), turn);
  }
  std::size_t data_start() const { return (*file)[0] == 0 && (*file)[1] == 0 ? 512 : 640; }
  // Writes data from the start of the packed data on; returns where it ends.
  std::size_t put_data(const Bytes& data) {
    const std::size_t start = data_start();
    for (std::size_t i = 0; i < data.size(); ++i) (*file)[(start + i) % k_buffer_bytes] = data[i];
    return start + data.size();
  }
  // Unpacks with both unpackers from the same bitmap buffer of noise, for a
  // file that ends at data_end, and for one that goes on past it by a
  // random length (whose bytes a run cut at data_end takes).
  void expect_same(uint16_t data_end, const char* what) {
    expect_same_for(data_end, data_end, what);
    const auto more = static_cast<uint16_t>(random() % 300);
    expect_same_for(data_end, static_cast<uint16_t>(std::min<std::size_t>(data_end + more, 65535)),
                    what);
  }
  void expect_same_for(uint16_t data_end, uint16_t file_length, const char* what) {
    SCOPED_TRACE(what);
    SCOPED_TRACE(::testing::Message()
                 << "data_end " << data_end << ", file_length " << file_length);
    copy_noise(*expected);
    *got = *expected;
    reference_unpack(*file, data_end, file_length, *expected);
    unpack_picture(*file, data_end, file_length, *got);
    if (std::memcmp(got->data(), expected->data(), k_buffer_bytes) == 0) return;
    for (std::size_t i = 0; i < k_buffer_bytes; ++i)
      if ((*got)[i] != (*expected)[i]) {
        ADD_FAILURE() << "first difference at bitmap buffer offset " << i << ": " << int((*got)[i])
                      << " instead of " << int((*expected)[i]);
        return;
      }
  }
  // One run of the given kind and count (literal 1 to 128, repeat 2 to 129).
  void add_run(Bytes& data, bool literal, int count) {
    if (literal) {
      data.push_back(static_cast<uint8_t>(count - 1));
      for (int i = 0; i < count; ++i) data.push_back(static_cast<uint8_t>(random()));
    } else {
      data.push_back(static_cast<uint8_t>(257 - count));
      data.push_back(static_cast<uint8_t>(random()));
    }
  }
  // Random runs of any header until about unpacked bytes are stored.
  Bytes random_runs(std::size_t unpacked) {
    Bytes data;
    for (std::size_t n = 0; n < unpacked;) {
      const bool literal = random() % 2;
      const int count = literal ? 1 + random() % 128 : 2 + random() % 128;
      add_run(data, literal, count);
      n += count;
    }
    return data;
  }
  // Each row packed by itself: runs that end exactly at the row's end.
  Bytes rows_of_runs(int rows, int literal_percent) {
    Bytes data;
    for (int r = 0; r < rows; ++r)
      for (int column = 0; column < k_portrait_row_bytes;) {
        const int left = k_portrait_row_bytes - column;
        const bool literal = static_cast<int>(random() % 100) < literal_percent || left == 1;
        const int longest = std::min(left, literal ? 128 : 129);
        const int count = (literal ? 1 : 2) + random() % (longest - (literal ? 0 : 1));
        add_run(data, literal, count);
        column += count;
      }
    return data;
  }

  std::mt19937 random{20240601};
  std::unique_ptr<Buffer> file = std::make_unique<Buffer>();
  std::unique_ptr<Buffer> expected = std::make_unique<Buffer>();
  std::unique_ptr<Buffer> got = std::make_unique<Buffer>();
  std::unique_ptr<Buffer> noise = std::make_unique<Buffer>();
};

TEST_F(UnpackReferenceTest, RandomRunsAcrossRowsAndPastThePicture) {
  for (int round = 0; round < 60; ++round) {
    noise_file(round % 2);
    const std::size_t end = put_data(random_runs(k_bitmap_bytes + random() % 2000));
    expect_same(static_cast<uint16_t>(end), "all the data");
    // Cut anywhere: in a run, at a header, or before the first one.
    const std::size_t cut = data_start() + random() % (end - data_start() + 1);
    expect_same(static_cast<uint16_t>(cut), "cut");
  }
}

TEST_F(UnpackReferenceTest, RowsOfRunsEndingAtRowEnds) {
  struct Mix {
    const char* name;
    int literal_percent;
  };
  const Mix mixes[] = {{"all repeats", 0}, {"mixed", 40}, {"all literals", 100}};
  for (const Mix& mix : mixes)
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(mix.name);
      noise_file(round % 2);
      const std::size_t end = put_data(rows_of_runs(k_portrait_rows, mix.literal_percent));
      ASSERT_LE(end, k_buffer_bytes);
      expect_same(static_cast<uint16_t>(end), "the picture exactly");
      expect_same(static_cast<uint16_t>(end - 1 - random() % 300), "cut near the end");
      expect_same(static_cast<uint16_t>(data_start() + random() % 4000), "cut early");
    }
}

TEST_F(UnpackReferenceTest, WholeRowsOfOneKind) {
  // Rows of one literal run of 72 or one repeat run of 72, and 128-byte
  // literals and 129-copy repeats (header 128), which cross the rows.
  struct Shape {
    const char* name;
    bool literal;
    int count;
  };
  const Shape shapes[] = {{"literal rows", true, 72},
                          {"repeat rows", false, 72},
                          {"longest literals", true, 128},
                          {"longest repeats", false, 129}};
  for (const Shape& shape : shapes) {
    noise_file(false);
    Bytes data;
    for (std::size_t n = 0; n < k_bitmap_bytes + 200; n += shape.count)
      add_run(data, shape.literal, shape.count);
    const std::size_t end = put_data(data);
    expect_same(static_cast<uint16_t>(end), shape.name);
    expect_same(static_cast<uint16_t>(end - 200), "cut");
  }
}

TEST_F(UnpackReferenceTest, DataRunningToTheEndOfTheFileBuffer) {
  // One-byte literal runs store one byte for two: the data reaches the end
  // of the file buffer before the picture is complete, and with a data_end
  // of 65,535 the read position wraps to 0 and goes on there.
  for (int round = 0; round < 20; ++round) {
    noise_file(round % 2);
    Bytes data;
    while (data.size() + data_start() < k_buffer_bytes + 200) {
      if (random() % 8 == 0)
        add_run(data, random() % 2, 2 + random() % 127);
      else
        add_run(data, true, 1);
    }
    put_data(data);
    expect_same(65535, "to the last byte");
    expect_same(65534, "the largest counted length");
    expect_same(static_cast<uint16_t>(65535 - random() % 400), "near the end");
  }
}

TEST_F(UnpackReferenceTest, PictureCompletingInTheLastRuns) {
  // Data that fills the picture exactly, or with a run that goes past its
  // last byte, followed by more data.
  for (int round = 0; round < 40; ++round) {
    noise_file(round % 2);
    Bytes data = rows_of_runs(k_portrait_rows - 3, 30);
    const int left = 3 * k_portrait_row_bytes - static_cast<int>(random() % 4);
    for (int n = 0; n < left;) {
      const bool literal = random() % 2;
      const int count = std::min(left - n, (literal ? 1 : 2) + static_cast<int>(random() % 100));
      add_run(data, literal || count == 1, count);
      n += count;
    }
    add_run(data, random() % 2, 2 + random() % 128);  // past the end, or the last bytes
    const Bytes more = random_runs(500);
    data.insert(data.end(), more.begin(), more.end());
    expect_same(static_cast<uint16_t>(put_data(data)), "more data after the picture");
  }
}

TEST_F(UnpackReferenceTest, LongRunsAtEveryPositionNearTheEnds) {
  // A literal run of 128, or a repeat run of 129, 2 or 17, begins at every
  // one of the last 160 positions of the picture, or with its header at
  // every one of the last 160 offsets of the file buffer (led there by
  // one-byte literal runs): no block may store past the picture or read
  // past the buffer instead of wrapping.
  struct Probe {
    bool literal;
    int count;
  };
  const Probe probes[] = {{true, 128}, {false, 129}, {false, 2}, {true, 17}, {false, 17}};
  for (const Probe& probe : probes) {
    SCOPED_TRACE(::testing::Message() << (probe.literal ? "literal " : "repeat ") << probe.count);
    for (std::size_t before = k_bitmap_bytes - 160; before <= k_bitmap_bytes; ++before) {
      noise_file(before % 2);
      Bytes data;
      for (std::size_t n = 0; n < before;) {
        const int count = static_cast<int>(std::min<std::size_t>(before - n, 100));
        add_run(data, count == 1, count);
        n += count;
      }
      add_run(data, probe.literal, probe.count);
      add_run(data, false, 129);
      expect_same(static_cast<uint16_t>(put_data(data)), "at the picture's end");
    }
    for (std::size_t header = k_buffer_bytes - 160; header < k_buffer_bytes; ++header) {
      noise_file(header % 3 == 0);
      // One-byte literal runs of the noise up to the header (after a run of
      // two when the distance is odd), then the probe, wrapping at the end.
      std::size_t p = data_start();
      if ((header - p) % 2) {
        (*file)[p] = 1;
        p += 3;
      }
      for (; p < header; p += 2) (*file)[p] = 0;
      Bytes probe_run;
      add_run(probe_run, probe.literal, probe.count);
      for (std::size_t i = 0; i < probe_run.size(); ++i)
        (*file)[(header + i) % k_buffer_bytes] = probe_run[i];
      expect_same(65535, "at the buffer's end");
      expect_same(static_cast<uint16_t>(header + 1), "the header the last byte of the data");
    }
  }
}

TEST_F(UnpackReferenceTest, NoiseAsData) {
  // Whole buffers of noise with any data_end: whatever the bytes decode to.
  for (int round = 0; round < 100; ++round) {
    for (auto& b : file->bytes) b = static_cast<uint8_t>(random());
    file->bytes[0] = 0;
    file->bytes[1] = round % 2;
    expect_same(static_cast<uint16_t>(random()), "noise");
    // A data end beyond the file is the file's end.
    expect_same_for(static_cast<uint16_t>(random()), static_cast<uint16_t>(random()), "beyond");
  }
}

}  // namespace
}  // namespace engine::test
