#include "engine/display/kernels.h"

#include <cstring>

#include "engine/display/block_loops.h"
#include "engine/display/layout.h"
#include "engine/display/short_copy.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ENGINE_X86 1
#define ENGINE_SSSE3 __attribute__((target("ssse3")))
#define ENGINE_AVX2 __attribute__((target("avx2")))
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

bool has_avx2() {
  return __builtin_cpu_supports("avx2");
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

ENGINE_AVX2 inline __m256i load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ENGINE_AVX2 inline __m256i lookup_high32(__m256i table, __m256i v) {
  return _mm256_shuffle_epi8(table,
                             _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F)));
}

ENGINE_AVX2 inline __m256i lookup_low32(__m256i table, __m256i v) {
  return _mm256_shuffle_epi8(table, _mm256_and_si256(v, _mm256_set1_epi8(0x0F)));
}

// ColourBlock on 32 bytes: the same steps, each 16-entry table held in both
// halves of the register (the byte shuffle looks up within each half).
struct ColourBlock32 {
  __m256i counts, high, low, mask;
  const uint8_t* a;
  const uint8_t* b;
  const uint8_t* c;
  ENGINE_AVX2 void operator()(int i, uint8_t* to) const {
    const __m256i va = load32(a + i);
    const __m256i vb = _mm256_and_si256(load32(b + i), mask);
    const __m256i vc = load32(c + i);
    const __m256i left =
        _mm256_add_epi8(_mm256_add_epi8(lookup_high32(counts, va), lookup_high32(counts, vb)),
                        lookup_high32(counts, vc));
    const __m256i right =
        _mm256_add_epi8(_mm256_add_epi8(lookup_low32(counts, va), lookup_low32(counts, vb)),
                        lookup_low32(counts, vc));
    const __m256i left_colours =
        _mm256_or_si256(lookup_high32(high, left), lookup_low32(low, left));
    const __m256i right_colours =
        _mm256_or_si256(lookup_high32(high, right), lookup_low32(low, right));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_or_si256(_mm256_slli_epi16(left_colours, 4), right_colours));
  }
};

// ColourBlock32 when the counts are of lit pixels: the three rows are
// added bit by bit (a sum bit and a carry bit for each pixel column), and
// each 2 x 3 block's sum and carry bits make a nibble that looks up its
// colour at once: four lookups for 32 bytes instead of ten.
struct SumColourBlock32 {
  __m256i high, high16, low, low16, mask;
  const uint8_t* a;
  const uint8_t* b;
  const uint8_t* c;
  ENGINE_AVX2 void operator()(int i, uint8_t* to) const {
    const __m256i va = load32(a + i);
    const __m256i vb = _mm256_and_si256(load32(b + i), mask);
    const __m256i vc = load32(c + i);
    const __m256i ab = _mm256_xor_si256(va, vb);
    const __m256i sum = _mm256_xor_si256(ab, vc);
    const __m256i carry = _mm256_or_si256(_mm256_and_si256(va, vb), _mm256_and_si256(vc, ab));
    // Per byte, the nibbles of the blocks of bits 7-6 and 3-2 (outer), and
    // of bits 5-4 and 1-0 (inner): carry bits above sum bits. The 16-bit
    // shifts move only cleared bits across bytes.
    const __m256i outer_bits = _mm256_set1_epi8(static_cast<char>(0xCC));
    const __m256i inner_bits = _mm256_set1_epi8(0x33);
    const __m256i outer = _mm256_or_si256(_mm256_srli_epi16(_mm256_and_si256(sum, outer_bits), 2),
                                          _mm256_and_si256(carry, outer_bits));
    const __m256i inner =
        _mm256_or_si256(_mm256_and_si256(sum, inner_bits),
                        _mm256_slli_epi16(_mm256_and_si256(carry, inner_bits), 2));
    const __m256i colours =
        _mm256_or_si256(_mm256_or_si256(lookup_high32(high16, outer), lookup_high32(low16, inner)),
                        _mm256_or_si256(lookup_low32(high, outer), lookup_low32(low, inner)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), colours);
  }
};

ENGINE_AVX2 inline __m256i both_halves(const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// A run of n row bytes: blocks of 32, the last moved back to end with the
// run; a run shorter than 32 goes through the 16-byte loop. The mask block
// repeats its pair of bytes and runs and their lengths are even, so every
// block starts on an even byte and sees the mask the right way round.
template <int N = 0, class Wide>
ENGINE_AVX2 __attribute__((always_inline)) inline void colour_run_avx2(const Wide& wide,
                                                                       const ColourBlock& narrow,
                                                                       int n, uint8_t* out) {
  constexpr int k_wide = 2 * k_block_bytes;
  if constexpr (N != 0) n = N;
  if (n < k_wide) return ssse3::for_blocks<1>(n, out, narrow);
  int i = 0;
  for (; i + k_wide <= n; i += k_wide) wide(i, out + i);
  if (i < n) wide(n - k_wide, out + n - k_wide);
}

// The registers of one colorization, and its lines.
struct ColourLinesAvx2 {
  __m256i counts, high, low, mask[2];
  __m256i sum_high, sum_high16, sum_low, sum_low16;
  bool by_sums;
  __m128i counts16, high16, low16, mask16[2];

  ENGINE_AVX2 ColourLinesAvx2(const ColourTables& t, const MaskPair& masks)
      : counts(both_halves(t.pair_count_nibble.data())),
        high(both_halves(t.colour_high.data())),
        low(both_halves(t.colour_low.data())),
        mask{both_halves(masks[0].data()), both_halves(masks[1].data())},
        sum_high(both_halves(t.sum_colour_high.data())),
        sum_high16(both_halves(t.sum_colour_high16.data())),
        sum_low(both_halves(t.sum_colour_low.data())),
        sum_low16(both_halves(t.sum_colour_low16.data())),
        by_sums(t.counts_lit_pixels),
        counts16(load(t.pair_count_nibble.data())),
        high16(load(t.colour_high.data())),
        low16(load(t.colour_low.data())),
        mask16{load(masks[0].data()), load(masks[1].data())} {}

  // Row bytes n (N when known) of the line from byte `from` on, into out.
  template <int N = 0>
  ENGINE_AVX2 __attribute__((always_inline)) inline void run(const LineJob& line, int from, int n,
                                                             uint8_t* out) const {
    const ColourBlock narrow{
        counts16,       high16,           low16, mask16[line.odd], line.above + from,
        line.at + from, line.below + from};
    if (by_sums) {
      const SumColourBlock32 wide{sum_high,       sum_high16,       sum_low,
                                  sum_low16,      mask[line.odd],   line.above + from,
                                  line.at + from, line.below + from};
      return colour_run_avx2<N>(wide, narrow, n, out);
    }
    const ColourBlock32 wide{
        counts, high, low, mask[line.odd], line.above + from, line.at + from, line.below + from};
    colour_run_avx2<N>(wide, narrow, n, out);
  }

  template <int N>
  ENGINE_AVX2 void whole_lines(int left, std::span<const LineJob> lines) const {
    for (const LineJob& line : lines) run<N>(line, left, N, line.out);
  }

  ENGINE_AVX2 void lines(const Window& window, std::span<const LineJob> lines) const {
    // The usual windows, which do not wrap, with their length known.
    if (window.second == 0 && window.first == layout::k_portrait_window_bytes)
      return whole_lines<layout::k_portrait_window_bytes>(window.left, lines);
    if (window.second == 0 && window.first == layout::k_landscape_window_bytes)
      return whole_lines<layout::k_landscape_window_bytes>(window.left, lines);
    for (const LineJob& line : lines) {
      run(line, window.left, window.first, line.out);
      if (window.second > 0) run(line, 0, window.second, line.out + window.first);
    }
  }
};

ENGINE_AVX2 void colour_lines_avx2(const ColourTables& t, const Window& window,
                                   const MaskPair& masks, std::span<const LineJob> lines) {
  ColourLinesAvx2(t, masks).lines(window, lines);
}

#endif

}  // namespace

std::string_view to_string(Isa isa) {
  switch (isa) {
    case Isa::portable:
      return "portable";
    case Isa::ssse3:
      return "ssse3";
    case Isa::avx2:
      return "avx2";
  }
  return "?";
}

MaskBlock make_mask_block(const uint8_t* mask_pair_bytes) {
  MaskBlock block;
  for (int j = 0; j < k_block_bytes; ++j) block[j] = mask_pair_bytes[j & 1];
  return block;
}

namespace {

ColourTables build_colour_tables(const uint8_t* bb) {
  using namespace layout;
  ColourTables t;
  std::memcpy(t.pair_count_nibble.data(), bb + k_pair_count_nibble, 16);
  std::memcpy(t.colour_high.data(), bb + k_colour_high, 8);
  std::memcpy(t.colour_low.data(), bb + k_colour_low, 8);
  t.pair_count_table = bb + k_pair_count_table;
  auto lit = [](int n) { return ((n >> 1) & 1) + (n & 1); };
  t.counts_lit_pixels = true;
  for (int n = 0; n < 16; ++n)
    t.counts_lit_pixels &= t.pair_count_nibble[n] == lit(n >> 2) * 16 + lit(n);
  for (int n = 0; n < 16; ++n) {
    // Bits 1-0: the block's two columns' sums of three bits, each mod 2;
    // bits 3-2: their carries, each worth 2.
    const int count = lit(n) + 2 * lit(n >> 2);
    t.counts_lit_pixels &= t.colour_high[count] < 16 && t.colour_low[count] < 16;
    t.sum_colour_high[n] = t.colour_high[count];
    t.sum_colour_high16[n] = static_cast<uint8_t>(t.colour_high[count] << 4);
    t.sum_colour_low[n] = t.colour_low[count];
    t.sum_colour_low16[n] = static_cast<uint8_t>(t.colour_low[count] << 4);
  }
  // Counts 0 and 1 give colour 0, 2 and 3 colour 2, 4 colour 1, 5 and 6
  // colour 3 (entry 7 is never used).
  constexpr uint8_t k_high[7] = {0, 0, 8, 8, 4, 12, 12};
  constexpr uint8_t k_low[7] = {0, 0, 2, 2, 1, 3, 3};
  t.engine_colours = t.counts_lit_pixels && std::memcmp(t.colour_high.data(), k_high, 7) == 0 &&
                     std::memcmp(t.colour_low.data(), k_low, 7) == 0;
  return t;
}

}  // namespace

ColourTables make_colour_tables(const uint8_t* bb) {
  using namespace layout;
  // Worked out again only when the small tables' bytes (pair_count_nibble,
  // colour_high and colour_low, side by side) change, which after the
  // first load they do not: this runs on every colorization drawing.
  static_assert(k_colour_high == k_pair_count_nibble + 16 && k_colour_low == k_colour_high + 8);
  struct Last {
    bool valid = false;
    std::array<uint8_t, 32> bytes{};
    ColourTables tables;
  };
  thread_local Last last;
  std::array<uint8_t, 32> bytes;
  std::memcpy(bytes.data(), bb + k_pair_count_nibble, bytes.size());
  if (!last.valid || bytes != last.bytes) last = {true, bytes, build_colour_tables(bb)};
  ColourTables t = last.tables;
  t.pair_count_table = bb + k_pair_count_table;
  return t;
}

Isa best_isa() {
#ifdef ENGINE_X86
  if (has_ssse3() && has_avx2()) return Isa::avx2;
  if (has_ssse3()) return Isa::ssse3;
#endif
  return Isa::portable;
}

void widen_lines(const uint8_t* table, const Window& window, std::span<const LineJob> lines,
                 [[maybe_unused]] Isa isa) {
#ifdef ENGINE_X86
  if (isa != Isa::portable && has_ssse3()) return widen_lines_ssse3(table, window, lines);
#endif
  for (const LineJob& line : lines) {
    widen_bytewise(table, line.at + window.left, line.out, window.first);
    widen_bytewise(table, line.at, line.out + 2 * window.first, window.second);
  }
}

void colour_lines(const ColourTables& tables, const Window& window, const MaskPair& masks,
                  std::span<const LineJob> lines, [[maybe_unused]] Isa isa) {
#ifdef ENGINE_X86
  if (isa == Isa::avx2 && has_ssse3() && has_avx2())
    return colour_lines_avx2(tables, window, masks, lines);
  if (isa != Isa::portable && has_ssse3()) return colour_lines_ssse3(tables, window, masks, lines);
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
