#include "engine/display/turn.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The 8 x 8 pixel block held in x (first row in the most significant byte,
// leftmost pixel in the most significant bit of its byte) turned over its
// diagonal: byte j of the result, from the most significant, holds pixel
// column j of the block, its first row in the most significant bit.
uint64_t transpose_block(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

// One 8 x 8 block: upright rows 8g to 8g + 7 of byte column `column`.
void turn_block(const uint8_t* upright, int row_bytes, int g, int column, uint8_t* turned,
                int turned_bytes) {
  const uint8_t* in = upright + 8 * g * row_bytes + column;
  uint64_t block = 0;
  for (int i = 0; i < 8; ++i) block = block << 8 | in[i * row_bytes];
  block = transpose_block(block);
  // Byte j from the most significant is pixel column j of the block, which
  // is turned row 7 - j of the block's eight.
  uint8_t* out = turned + 8 * (row_bytes - 1 - column) * turned_bytes + g;
  for (int bit = 0; bit < 8; ++bit)
    out[bit * turned_bytes] = static_cast<uint8_t>(block >> (8 * bit));
}

#ifdef __SSE2__

// Sixteen blocks at once: upright rows 8g to 8g + 7 of byte columns
// `first` to `first` + 15. The rows' bytes are interleaved so that each
// 8-byte half of a register holds one column's eight rows, the last row
// first; then the sign bits of all bytes, taken eight times with a shift
// in between, are the turned bytes of two columns for each pixel position.
void turn_sixteen_blocks(const uint8_t* upright, int row_bytes, int g, int first, uint8_t* turned,
                         int turned_bytes) {
  __m128i r[8];
  for (int i = 0; i < 8; ++i)
    r[i] = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(upright + (8 * g + 7 - i) * row_bytes + first));
  __m128i t[8], u[8], v[8];
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
    t[2 * i + 1] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
  }
  for (int i = 0; i < 2; ++i) {
    u[4 * i] = _mm_unpacklo_epi16(t[4 * i], t[4 * i + 2]);
    u[4 * i + 1] = _mm_unpackhi_epi16(t[4 * i], t[4 * i + 2]);
    u[4 * i + 2] = _mm_unpacklo_epi16(t[4 * i + 1], t[4 * i + 3]);
    u[4 * i + 3] = _mm_unpackhi_epi16(t[4 * i + 1], t[4 * i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    v[2 * i] = _mm_unpacklo_epi32(u[i], u[i + 4]);
    v[2 * i + 1] = _mm_unpackhi_epi32(u[i], u[i + 4]);
  }
  const int pixels = 8 * row_bytes;
  for (int i = 0; i < 8; ++i) {  // v[i] holds columns first + 2i and first + 2i + 1
    const int column = first + 2 * i;
    uint8_t* left = turned + (pixels - 1 - 8 * column) * turned_bytes + g;
    uint8_t* right = left - 8 * turned_bytes;
    __m128i x = v[i];
    for (int pixel = 0; pixel < 8; ++pixel) {
      const int bits = _mm_movemask_epi8(x);
      left[-pixel * turned_bytes] = static_cast<uint8_t>(bits);
      right[-pixel * turned_bytes] = static_cast<uint8_t>(bits >> 8);
      x = _mm_add_epi8(x, x);
    }
  }
}

#endif

}  // namespace

// Eight groups of rows at a time, so that the turned bytes written one
// after another lie side by side in the same turned rows.
constexpr int k_groups_per_pass = 8;

void turn_counterclockwise_bytewise(const uint8_t* upright, int rows, int row_bytes,
                                    uint8_t* turned) {
  const int turned_bytes = rows / 8;
  for (int g0 = 0; g0 < turned_bytes; g0 += k_groups_per_pass) {
    const int g_end = std::min(g0 + k_groups_per_pass, turned_bytes);
    for (int column = 0; column < row_bytes; ++column)
      for (int g = g0; g < g_end; ++g)
        turn_block(upright, row_bytes, g, column, turned, turned_bytes);
  }
}

void turn_counterclockwise(const uint8_t* upright, int rows, int row_bytes, uint8_t* turned) {
#ifdef __SSE2__
  if (row_bytes >= 16) {
    const int turned_bytes = rows / 8;
    for (int g0 = 0; g0 < turned_bytes; g0 += k_groups_per_pass) {
      const int g_end = std::min(g0 + k_groups_per_pass, turned_bytes);
      // Sixteen columns at a time; the last sixteen may overlap the ones before.
      for (int column = 0; column < row_bytes; column += 16) {
        const int first = column + 16 <= row_bytes ? column : row_bytes - 16;
        for (int g = g0; g < g_end; ++g)
          turn_sixteen_blocks(upright, row_bytes, g, first, turned, turned_bytes);
      }
    }
    return;
  }
#endif
  turn_counterclockwise_bytewise(upright, rows, row_bytes, turned);
}

}  // namespace engine
