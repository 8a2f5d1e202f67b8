#include "engine/display/kernels.h"

#include <cstring>

#include "engine/display/block_loops.h"
#include "engine/display/layout.h"
#include "engine/display/short_copy.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ENGINE_X86 1
#define ENGINE_SSSE3 __attribute__((target("ssse3")))
#endif

namespace engine::kernels {

namespace {

void widen_bytewise(const uint8_t* table, const uint8_t* in, uint8_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    out[2 * i] = table[in[i] >> 4];
    out[2 * i + 1] = table[in[i] & 15];
  }
}

void colour_bytewise(const ColourTables& t, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                     const MaskBlock& mask, uint8_t* out, int n) {
  auto pair_count = [&](uint8_t v) {
    return static_cast<unsigned>(t.pair_count_table[2 * v] | t.pair_count_table[2 * v + 1] << 8);
  };
  for (int i = 0; i < n; ++i) {
    const unsigned sum = pair_count(a[i]) + pair_count(b[i] & mask[i & 1]) + pair_count(c[i]);
    out[i] = static_cast<uint8_t>((t.colour_high[sum >> 12] * 16) |
                                  (t.colour_low[(sum >> 8) & 15] * 16) |
                                  t.colour_high[(sum >> 4) & 15] | t.colour_low[sum & 15]);
  }
}

#ifdef ENGINE_X86

namespace ssse3 {
ENGINE_DISPLAY_BLOCK_LOOPS(ENGINE_SSSE3)
}  // namespace ssse3

bool has_ssse3() {
  return __builtin_cpu_supports("ssse3");
}

ENGINE_SSSE3 inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

ENGINE_SSSE3 inline void store(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The table entries of the high and of the low half of each byte.
ENGINE_SSSE3 inline __m128i lookup_high(__m128i table, __m128i v) {
  return _mm_shuffle_epi8(table, _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F)));
}

ENGINE_SSSE3 inline __m128i lookup_low(__m128i table, __m128i v) {
  return _mm_shuffle_epi8(table, _mm_and_si128(v, _mm_set1_epi8(0x0F)));
}

struct WidenBlock {
  __m128i table;
  const uint8_t* in;
  ENGINE_SSSE3 void operator()(int i, uint8_t* to) const {
    const __m128i v = load(in + i);
    const __m128i high = lookup_high(table, v);
    const __m128i low = lookup_low(table, v);
    store(to, _mm_unpacklo_epi8(high, low));
    store(to + 16, _mm_unpackhi_epi8(high, low));
  }
};

ENGINE_SSSE3 void widen_lines_ssse3(const uint8_t* table, const Window& window,
                                    std::span<const LineJob> lines) {
  const __m128i t = load(table);
  for (const LineJob& line : lines)
    ssse3::for_window<2, layout::k_wide_window_bytes>(window, line.out, [&](int from) {
      return WidenBlock{t, line.at + from};
    });
}

struct ColourBlock {
  __m128i counts, high, low, mask;
  const uint8_t* a;
  const uint8_t* b;
  const uint8_t* c;
  ENGINE_SSSE3 void operator()(int i, uint8_t* to) const {
    const __m128i va = load(a + i);
    const __m128i vb = _mm_and_si128(load(b + i), mask);
    const __m128i vc = load(c + i);
    // Per byte, the counts of its two left blocks (n1 x 16 + n2) and of its
    // two right blocks (n3 x 16 + n4); no count exceeds 6, so the bytes add
    // without carries.
    const __m128i left = _mm_add_epi8(
        _mm_add_epi8(lookup_high(counts, va), lookup_high(counts, vb)), lookup_high(counts, vc));
    const __m128i right = _mm_add_epi8(_mm_add_epi8(lookup_low(counts, va), lookup_low(counts, vb)),
                                       lookup_low(counts, vc));
    const __m128i left_colours = _mm_or_si128(lookup_high(high, left), lookup_low(low, left));
    const __m128i right_colours = _mm_or_si128(lookup_high(high, right), lookup_low(low, right));
    // The colours are below 16, so a 16-bit shift keeps each in its byte.
    store(to, _mm_or_si128(_mm_slli_epi16(left_colours, 4), right_colours));
  }
};

ENGINE_SSSE3 void colour_lines_ssse3(const ColourTables& t, const Window& window,
                                     const MaskPair& masks, std::span<const LineJob> lines) {
  const __m128i counts = load(t.pair_count_nibble.data());
  const __m128i high = load(t.colour_high.data());
  const __m128i low = load(t.colour_low.data());
  const __m128i mask[2] = {load(masks[0].data()), load(masks[1].data())};
  for (const LineJob& line : lines)
    ssse3::for_window<1, layout::k_portrait_window_bytes, layout::k_landscape_window_bytes>(
        window, line.out, [&](int from) {
          return ColourBlock{
              counts,           high, low, mask[line.odd], line.above + from, line.at + from,
              line.below + from};
        });
}

#endif

}  // namespace

MaskBlock make_mask_block(const uint8_t* mask_pair_bytes) {
  MaskBlock block;
  for (int j = 0; j < k_block_bytes; ++j) block[j] = mask_pair_bytes[j & 1];
  return block;
}

ColourTables make_colour_tables(const uint8_t* bb) {
  using namespace layout;
  ColourTables t;
  std::memcpy(t.pair_count_nibble.data(), bb + k_pair_count_nibble, 16);
  std::memcpy(t.colour_high.data(), bb + k_colour_high, 8);
  std::memcpy(t.colour_low.data(), bb + k_colour_low, 8);
  t.pair_count_table = bb + k_pair_count_table;
  return t;
}

Isa best_isa() {
#ifdef ENGINE_X86
  if (has_ssse3()) return Isa::ssse3;
#endif
  return Isa::portable;
}

void widen_lines(const uint8_t* table, const Window& window, std::span<const LineJob> lines,
                 [[maybe_unused]] Isa isa) {
#ifdef ENGINE_X86
  if (isa == Isa::ssse3 && has_ssse3()) return widen_lines_ssse3(table, window, lines);
#endif
  for (const LineJob& line : lines) {
    widen_bytewise(table, line.at + window.left, line.out, window.first);
    widen_bytewise(table, line.at, line.out + 2 * window.first, window.second);
  }
}

void colour_lines(const ColourTables& tables, const Window& window, const MaskPair& masks,
                  std::span<const LineJob> lines, [[maybe_unused]] Isa isa) {
#ifdef ENGINE_X86
  if (isa == Isa::ssse3 && has_ssse3()) return colour_lines_ssse3(tables, window, masks, lines);
#endif
  for (const LineJob& line : lines) {
    const int from = window.left;
    const MaskBlock& mask = masks[line.odd];
    colour_bytewise(tables, line.above + from, line.at + from, line.below + from, mask, line.out,
                    window.first);
    colour_bytewise(tables, line.above, line.at, line.below, mask, line.out + window.first,
                    window.second);
  }
}

}  // namespace engine::kernels
