#include "engine/display/unpack.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Stores count bytes of a literal run from position p of the file buffer,
// inverted. The bytes at file_length and after are not the file's: they
// are black ink (stored as 0, dark), however far the run reaches.
void store_literal(const Buffer& file_buffer, uint16_t p, uint16_t file_length, uint8_t* out,
                   std::size_t count) {
  const std::size_t held = p < file_length ? std::min<std::size_t>(count, file_length - p) : 0;
  const uint8_t* src = file_buffer.data() + p;
  for (std::size_t i = 0; i < held; ++i) out[i] = static_cast<uint8_t>(~src[i]);
  std::memset(out + held, 0, count - held);
}

// The fast loop stores every run with whole 16-byte blocks into the bitmap
// and then moves on by the run's real length; the bytes a block stores past
// its run are rewritten by the runs after it, or by the dark fill at the
// end. A run stores at most 129 bytes (144 in whole blocks) and reads at
// most 129 bytes from its header on, so the loop goes on while a whole run
// fits in both buffers; the runs after that go byte by byte.
constexpr std::size_t k_block = 16;
constexpr std::size_t k_run_reads = 129;
constexpr std::size_t k_run_stores = 144;

// Per value byte: a block of the value inverted, as a repeat run stores it.
struct FillTable {
  alignas(k_block) uint8_t fill[256][k_block];
};

constexpr FillTable make_fill_table() {
  FillTable table{};
  for (int i = 0; i < 256; ++i)
    for (std::size_t j = 0; j < k_block; ++j) table.fill[i][j] = static_cast<uint8_t>(~i);
  return table;
}

constexpr FillTable k_fill_table = make_fill_table();

#ifdef __SSE2__
inline void fill_block(uint8_t* out, const uint8_t* fill) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_load_si128(reinterpret_cast<const __m128i*>(fill)));
}

inline void store_inverted_block(uint8_t* out, const uint8_t* in) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(bytes, _mm_set1_epi8(-1)));
}
#else
inline void fill_block(uint8_t* out, const uint8_t* fill) {
  std::memcpy(out, fill, k_block);
}

inline void store_inverted_block(uint8_t* out, const uint8_t* in) {
  for (std::size_t i = 0; i < k_block; i += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, in + i, 8);
    bytes = ~bytes;
    std::memcpy(out + i, &bytes, 8);
  }
}
#endif

// Stores the runs from p on while a whole run stays inside both buffers and
// the file, and its header lies below data_end; leaves p and stored where
// the byte-by-byte loop goes on. A one-byte literal run (header 0) is
// stored as a repeat run of one copy, so the common runs, repeats and
// single bytes, take the same path and move the read position by 2; only
// the longer literal runs branch off. Most runs fit in one block, so the
// second block has its own test.
void unpack_runs_in_blocks(const Buffer& file_buffer, uint16_t data_end, uint16_t file_length,
                           uint16_t& p, uint8_t* bitmap, std::size_t& stored) {
  const uint8_t* in = file_buffer.data() + p;
  // A header below file_length - 1 has its value byte in the file; a longer
  // literal run checks its own end against the file's on its (rarer) path.
  const uint8_t* const file_end = file_buffer.data() + file_length;
  const uint8_t* const in_end =
      file_buffer.data() + std::min<std::size_t>({data_end, k_buffer_bytes - k_run_reads,
                                                  file_length > 0 ? file_length - 1u : 0u});
  uint8_t* out = bitmap + stored;
  uint8_t* const out_end = bitmap + (k_bitmap_bytes - k_run_stores);
  const auto leave = [&] {
    p = static_cast<uint16_t>(in - file_buffer.data());
    stored = static_cast<std::size_t>(out - bitmap);
  };
  // A run reads at most twice the bytes it stores (two for one copy), so
  // while out stays at or below out_stop every header lies below in_end:
  // one test a run for both bounds.
  while (in < in_end && out <= out_end) {
    uint8_t* const out_stop =
        out + std::min<std::size_t>(out_end - out, static_cast<std::size_t>(in_end - in - 1) / 2);
    do {
      const uint8_t header = in[0];
      if (static_cast<int8_t>(header) > 0) [[unlikely]] {
        const std::size_t count = header + 1u;  // 2 to 128
        // Cut off by the end of the file: the byte-by-byte loop stores ink
        // for the bytes it lacks.
        if (count >= static_cast<std::size_t>(file_end - in)) return leave();
        std::size_t i = 0;
        do store_inverted_block(out + i, in + 1 + i);
        while ((i += k_block) < count);
        in += count + 1;
        out += count;
      } else {
        // 257 - header for a repeat, 1 for header 0: both are 1 - header
        // in eight bits. Worked out rather than looked up, the count keeps
        // a load off the way to the next run's store.
        const std::size_t count = static_cast<uint8_t>(1u - header);
        const uint8_t* fill = k_fill_table.fill[in[1]];
        fill_block(out, fill);
        if (count > k_block) {
          fill_block(out + k_block, fill);
          for (std::size_t i = 2 * k_block; i < count; i += k_block) fill_block(out + i, fill);
        }
        in += 2;
        out += count;
      }
    } while (out <= out_stop);
  }
  leave();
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

void unpack_picture(const Buffer& file_buffer, uint16_t data_end, uint16_t file_length,
                    Buffer& bitmap_buffer) {
  // The data never runs past the file.
  data_end = std::min(data_end, file_length);
  uint16_t p = has_macbinary_header(file_buffer) ? k_data_start_macbinary : k_data_start_plain;
  uint8_t* bitmap = bitmap_buffer.data() + k_bitmap;
  std::size_t stored = 0;
  uint8_t state = k_unpack_header;
  // Rows follow each other in the bitmap, so a run that crosses the end of
  // a row simply goes on into the next one; only the end of the picture
  // needs a test. Most runs are stored by whole blocks; the runs near the
  // end of the picture, the file or the file buffer go byte by byte.
  unpack_runs_in_blocks(file_buffer, data_end, file_length, p, bitmap, stored);
  // data_end is tested only where a header is read: a run that begins before
  // it takes its bytes from the file buffer as it is, past data_end too, up
  // to the end of the file; the bytes it needs beyond are black ink.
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
      store_literal(file_buffer, p, file_length, bitmap + stored, taken);
      p = static_cast<uint16_t>(p + taken);
      stored += taken;
    } else {
      state = k_unpack_repeat;
      count = 257u - header;  // 2 to 129: a header of 128 is 129 copies, not a no-op
      const uint8_t value = p < file_length ? static_cast<uint8_t>(~file_buffer[p]) : 0;
      ++p;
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
