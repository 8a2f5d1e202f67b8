#include "engine/display/tables.h"

#include "engine/display/layout.h"

namespace engine {

namespace {

using namespace layout;

// A byte with each 2-bit group of n (0 to 15) written twice: g1 g1 g0 g0.
uint8_t pair_double(int n) {
  const int g1 = n >> 2;
  const int g0 = n & 3;
  return static_cast<uint8_t>(g1 << 6 | g1 << 4 | g0 << 2 | g0);
}

// A byte with each bit of n (0 to 15) written twice, bit 3 leftmost.
uint8_t bit_double(int n) {
  int out = 0;
  for (int bit = 3; bit >= 0; --bit) out = out << 2 | ((n >> bit) & 1) * 3;
  return static_cast<uint8_t>(out);
}

// Lit pixels among bits 3-2 of n, times 16, plus those among bits 1-0.
uint8_t pair_count_nibble(int n) {
  const int high = ((n >> 3) & 1) + ((n >> 2) & 1);
  const int low = ((n >> 1) & 1) + (n & 1);
  return static_cast<uint8_t>(high * 16 + low);
}

uint8_t bit_reverse(int b) {
  int out = 0;
  for (int bit = 0; bit < 8; ++bit) out = out << 1 | ((b >> bit) & 1);
  return static_cast<uint8_t>(out);
}

// Replaces each pixel pair of b that has exactly one lit pixel by one_lit
// (2 = left pixel lit, 1 = right pixel lit).
uint8_t smooth(int b, int one_lit) {
  int out = 0;
  for (int shift = 6; shift >= 0; shift -= 2) {
    int pair = (b >> shift) & 3;
    if (pair == 1 || pair == 2) pair = one_lit;
    out |= pair << shift;
  }
  return static_cast<uint8_t>(out);
}

constexpr std::array<uint8_t, 8> k_colour_high_values{0, 0, 8, 8, 4, 12, 12, 255};
constexpr std::array<uint8_t, 8> k_colour_low_values{0, 0, 2, 2, 1, 3, 3, 255};

}  // namespace

void write_mask_table(Buffer& bitmap_buffer) {
  for (int level = 0; level < k_levels; ++level)
    for (int i = 0; i < 4; ++i)
      bitmap_buffer[k_mask_table + 4 * level + i] = k_mask_levels[level][i];
}

void build_tables(Buffer& bb) {
  for (int n = 0; n < 16; ++n) {
    bb[k_pair_double_table + n] = pair_double(n);
    bb[k_bit_double_table + n] = bit_double(n);
    bb[k_pair_count_nibble + n] = pair_count_nibble(n);
  }
  for (int i = 0; i < 8; ++i) {
    bb[k_colour_high + i] = k_colour_high_values[i];
    bb[k_colour_low + i] = k_colour_low_values[i];
  }
  for (int b = 0; b < 256; ++b) {
    const int count = bb[k_pair_count_nibble + b / 16] * 256 + bb[k_pair_count_nibble + b % 16];
    write_u16(bb, k_pair_count_table + 2 * b, static_cast<uint16_t>(count));
    bb[k_bit_reverse_table + b] = bit_reverse(b);
    bb[k_smooth_left_table + b] = smooth(b, 2);
    bb[k_smooth_right_table + b] = smooth(b, 1);
  }
}

}  // namespace engine
