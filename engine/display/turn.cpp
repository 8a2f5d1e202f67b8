#include "engine/display/turn.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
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

#if defined(__x86_64__) || defined(__i386__)
#define ENGINE_TURN_AVX2 1
#define ENGINE_AVX2 __attribute__((target("avx2")))

// In each half of the registers, r[i] is row i of a 16 x 16 byte square;
// t[j] becomes its column j (byte i of t[j] is byte j of r[i]), by
// interleaving bytes, then pairs, fours and eights of them. The two halves
// are two squares, turned at once.
ENGINE_AVX2 inline void transpose_16x16(const __m256i r[16], __m256i t[16]) {
  __m256i a[16], b[16], c[16];
  for (int p = 0; p < 8; ++p) {  // a[8h + p]: columns 8h to 8h + 7 of rows 2p, 2p + 1
    a[p] = _mm256_unpacklo_epi8(r[2 * p], r[2 * p + 1]);
    a[8 + p] = _mm256_unpackhi_epi8(r[2 * p], r[2 * p + 1]);
  }
  for (int h = 0; h < 2; ++h)
    for (int m = 0; m < 4; ++m) {  // b[4g + m]: columns 4g to 4g + 3 of rows 4m to 4m + 3
      b[8 * h + m] = _mm256_unpacklo_epi16(a[8 * h + 2 * m], a[8 * h + 2 * m + 1]);
      b[8 * h + 4 + m] = _mm256_unpackhi_epi16(a[8 * h + 2 * m], a[8 * h + 2 * m + 1]);
    }
  for (int g = 0; g < 4; ++g)
    for (int n = 0; n < 2; ++n) {  // c[2e + n]: columns 2e, 2e + 1 of rows 8n to 8n + 7
      c[4 * g + n] = _mm256_unpacklo_epi32(b[4 * g + 2 * n], b[4 * g + 2 * n + 1]);
      c[4 * g + 2 + n] = _mm256_unpackhi_epi32(b[4 * g + 2 * n], b[4 * g + 2 * n + 1]);
    }
  for (int e = 0; e < 8; ++e) {
    t[2 * e] = _mm256_unpacklo_epi64(c[2 * e], c[2 * e + 1]);
    t[2 * e + 1] = _mm256_unpackhi_epi64(c[2 * e], c[2 * e + 1]);
  }
}

// 32 upright rows from `top` (a multiple of 8) by 16 byte columns from
// `first`: rows top to top + 15 in the low halves, the next 16 in the high
// halves. After the transposition each column's 32 bytes are in one
// register, every 8 rows in reverse, so that the sign bits of its bytes are
// the 4 turned bytes of one pixel column side by side, each group's first
// row in the high bit; eight doublings step through the column's eight
// pixels.
ENGINE_AVX2 void turn_32_rows(const uint8_t* upright, int row_bytes, int top, int first,
                              uint8_t* turned, int turned_bytes) {
  __m256i r[16], t[16];
  for (int i = 0; i < 16; ++i) {
    const int row = top + (i & ~7) + 7 - (i & 7);
    const uint8_t* low = upright + row * row_bytes + first;
    const uint8_t* high = low + 16 * row_bytes;
    r[i] = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
  }
  transpose_16x16(r, t);
  const int pixels = 8 * row_bytes;
  for (int j = 0; j < 16; ++j) {
    __m256i x = t[j];
    uint8_t* out = turned + (pixels - 1 - 8 * (first + j)) * turned_bytes + top / 8;
    for (int pixel = 0; pixel < 8; ++pixel) {
      const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(x));
      std::memcpy(out - pixel * turned_bytes, &bits, 4);
      x = _mm256_add_epi8(x, x);
    }
  }
}

// Blocks of 16 byte columns and strips of 32 rows; the last block and the
// last strip may overlap the ones before (they write the same bytes again).
// A block of columns is finished before the next, so that the turned rows
// it writes (128 of them) stay in the first-level cache meanwhile.
ENGINE_AVX2 void turn_counterclockwise_avx2(const uint8_t* upright, int rows, int row_bytes,
                                            uint8_t* turned) {
  const int turned_bytes = rows / 8;
  for (int column = 0; column < row_bytes; column += 16) {
    const int first = column + 16 <= row_bytes ? column : row_bytes - 16;
    for (int strip = 0; strip < rows; strip += 32) {
      const int top = strip + 32 <= rows ? strip : rows - 32;
      turn_32_rows(upright, row_bytes, top, first, turned, turned_bytes);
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

void turn_counterclockwise(const uint8_t* upright, int rows, int row_bytes, uint8_t* turned,
                           kernels::Isa isa) {
  (void)isa;  // a build without SIMD (the browser's) has only the portable loop
#ifdef ENGINE_TURN_AVX2
  if (isa == kernels::Isa::avx2 && rows >= 32 && row_bytes >= 16 && __builtin_cpu_supports("avx2"))
    return turn_counterclockwise_avx2(upright, rows, row_bytes, turned);
#endif
#ifdef __SSE2__
  if (isa != kernels::Isa::portable && row_bytes >= 16) {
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
