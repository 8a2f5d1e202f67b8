#include "engine/display/unpack.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/display/layout.h"

namespace engine {

namespace {

using namespace layout;

constexpr uint16_t k_data_start_plain = 512;
constexpr uint16_t k_data_start_macbinary = 640;
constexpr std::size_t k_fork_length_high = 85;
constexpr std::size_t k_fork_length_low = 86;
constexpr uint16_t k_data_fork_start = 128;

bool has_macbinary_header(const Buffer& file_buffer) {
  return file_buffer[0] != 0 || file_buffer[1] != 0;
}

// Stores count bytes from position p of the file buffer, inverted; the
// position wraps at the end of the buffer.
void store_literal(const Buffer& file_buffer, uint16_t p, uint8_t* out, std::size_t count) {
  const std::size_t first = std::min<std::size_t>(count, k_buffer_bytes - p);
  const uint8_t* src = file_buffer.data() + p;
  for (std::size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(~src[i]);
  src = file_buffer.data();
  for (std::size_t i = first; i < count; ++i) out[i] = static_cast<uint8_t>(~src[i - first]);
}

// Runs stored by whole blocks, while there is room in the bitmap and the
// file buffer for the largest run (129 bytes) rounded up to a block.
constexpr std::size_t k_block = 16;
constexpr std::size_t k_block_room = 144;

void store_literal_blocks(const uint8_t* src, uint8_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; i += k_block)
    for (std::size_t j = 0; j < k_block; ++j) out[i + j] = static_cast<uint8_t>(~src[i + j]);
}

void fill_blocks(uint8_t* out, uint8_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; i += k_block) std::memset(out + i, value, k_block);
}

// Stores the runs from p on in whole blocks for as long as that stays
// inside both buffers (a block's bytes past its run are rewritten by the
// runs after it); leaves p and stored where the byte-by-byte loop goes on.
void unpack_runs_in_blocks(const Buffer& file_buffer, uint16_t data_end, uint16_t& p,
                           uint8_t* bitmap, std::size_t& stored) {
  const uint8_t* file = file_buffer.data();
  while (p < data_end && stored + k_block_room <= k_bitmap_bytes &&
         p + 1 + k_block_room <= k_buffer_bytes) {
    const uint8_t header = file[p++];
    if (header <= 127) {
      const std::size_t count = header + 1u;
      store_literal_blocks(file + p, bitmap + stored, count);
      p = static_cast<uint16_t>(p + count);
      stored += count;
    } else {
      const std::size_t count = 257u - header;
      fill_blocks(bitmap + stored, static_cast<uint8_t>(~file[p++]), count);
      stored += count;
    }
  }
}

}  // namespace

uint16_t find_data_bounds(const Buffer& file_buffer, uint16_t file_length) {
  const uint16_t length = file_length;
  if (!has_macbinary_header(file_buffer)) return length;
  const uint16_t fork_end = static_cast<uint16_t>(
      (file_buffer[k_fork_length_high] << 8 | file_buffer[k_fork_length_low]) + k_data_fork_start);
  // Quirk kept on purpose: the sums are 16-bit, so for a fork said to end
  // at 65,280 or later fork_end + 256 wraps below the length, and the data
  // is taken to run to the end of the file.
  if (static_cast<uint16_t>(fork_end + 256) <= length) return length;
  if (fork_end <= 1024) return length;
  if (fork_end <= length) return fork_end;
  return length;
}

void unpack_picture(const Buffer& file_buffer, uint16_t data_end, Buffer& bitmap_buffer) {
  uint16_t p = has_macbinary_header(file_buffer) ? k_data_start_macbinary : k_data_start_plain;
  uint8_t* bitmap = bitmap_buffer.data() + k_bitmap;
  std::size_t stored = 0;
  uint8_t state = k_unpack_header;
  // Rows follow each other in the bitmap, so a run that crosses the end of
  // a row simply goes on into the next one; only the end of the picture
  // needs a test. Most runs are stored by whole blocks; the runs near the
  // end of the picture or of the file buffer go byte by byte.
  unpack_runs_in_blocks(file_buffer, data_end, p, bitmap, stored);
  // data_end is tested only where a header is read: a run that begins before
  // it takes its bytes from the file buffer as it is, past data_end too.
  // Quirk kept on purpose: the 16-bit read position wraps from 65,535 to 0
  // and the unpacking goes on from there while it is below data_end.
  while (p < data_end) {
    const uint8_t header = file_buffer[p++];
    const std::size_t room = k_bitmap_bytes - stored;
    std::size_t count = 0;
    if (header <= 127) {
      state = k_unpack_literal;
      count = header + 1u;
      const std::size_t taken = std::min(count, room);
      store_literal(file_buffer, p, bitmap + stored, taken);
      p = static_cast<uint16_t>(p + taken);
      stored += taken;
    } else {
      state = k_unpack_repeat;
      count = 257u - header;  // 2 to 129: a header of 128 is 129 copies, not a no-op
      const uint8_t value = static_cast<uint8_t>(~file_buffer[p++]);
      const std::size_t taken = std::min(count, room);
      std::memset(bitmap + stored, value, taken);
      stored += taken;
    }
    // A byte had to be stored after the last one of row 720: the picture is
    // complete, whatever data remains.
    if (count > room) break;
    state = k_unpack_header;
  }
  // Data ended before the picture was complete: the rest is dark.
  std::memset(bitmap + stored, 0, k_bitmap_bytes - stored);

  bitmap_buffer[k_unpack_state] = state;
  write_u16(bitmap_buffer, k_view + k_field_rows, k_portrait_rows);
  write_u16(bitmap_buffer, k_view + k_field_row_bytes, k_portrait_row_bytes);
  write_u16(bitmap_buffer, k_view + k_field_window_bytes, k_portrait_window_bytes);
}

}  // namespace engine
