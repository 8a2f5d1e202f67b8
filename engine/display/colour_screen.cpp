// A whole colorization screen in one call. With AVX2 and the engine's own
// tables no table is looked up: the three rows are added column by column
// into a sum bit and a carry bit, and each 2 x 3 block's colour follows
// from its two columns' sum and carry bits by a few logical operations.
#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "engine/display/kernels.h"
#include "engine/display/layout.h"
#include "engine/util/pc_video.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ENGINE_X86 1
#define ENGINE_AVX2 __attribute__((target("avx2")))
#endif

namespace engine::kernels {

namespace {

using layout::k_screen_lines;

// The rows that make screen line y.
struct LineRows {
  const uint8_t* above;
  const uint8_t* at;
  const uint8_t* below;
};

LineRows line_rows(const ColourScreen& s, int y) {
  const int k = s.top_row + 2 * y;
  const uint8_t* at = s.bitmap + (k - 1) * s.row_bytes;
  return {k > 1 ? at - s.row_bytes : s.bitmap, at, k < s.rows ? at + s.row_bytes : at};
}

// Where line y's window goes.
uint8_t* line_window(const ColourScreen& s, int y) {
  return s.video + platform::line_offset(y) + s.margin;
}

void clear_margins(const ColourScreen& s, uint8_t* window) {
  constexpr int k_portrait_margin = 4;
  const int width = s.window.first + s.window.second;
  if (s.margin == k_portrait_margin) {  // as fixed-size stores
    std::memset(window - k_portrait_margin, 0, k_portrait_margin);
    std::memset(window + width, 0, k_portrait_margin);
  } else if (s.margin > 0) {
    std::memset(window - s.margin, 0, s.margin);
    std::memset(window + width, 0, s.margin);
  }
}

void clear_lines_from(const ColourScreen& s, int first_blank) {
  for (int y = first_blank; y < k_screen_lines; ++y)
    std::memset(s.video + platform::line_offset(y), 0, platform::k_line_bytes);
}

// Line by line through colour_lines.
void colour_screen_by_lines(const ColourTables& tables, const MaskPair& masks,
                            const ColourScreen& s, Isa isa) {
  const int lines = colour_screen_lines(s);
  std::array<LineJob, k_screen_lines> jobs;
  for (int y = 0; y < lines; ++y) {
    const LineRows r = line_rows(s, y);
    uint8_t* out = line_window(s, y);
    clear_margins(s, out);
    jobs[y] = {r.above, r.at, r.below, out, y & 1};
  }
  colour_lines(tables, s.window, masks, std::span<const LineJob>(jobs.data(), lines), isa);
  clear_lines_from(s, lines);
}

#ifdef ENGINE_X86

ENGINE_AVX2 inline __m256i load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The four-colour bytes of 32 window bytes of the rows above, at and below.
// Each block of 2 x 3 pixels has the count 2p + q, p the sum of its two
// columns' carry bits and q of their sum bits; its colour is 0 for counts
// 0 and 1, 2 for 2 and 3, 1 for 4 and 3 for 5 and 6. So the colour's low
// bit is "count at least 4" (p = 2, or p = 1 and q = 2) and its high bit
// is "p = 1 and q < 2, or p = 0 and q = 2, or p = 2 and q > 0".
ENGINE_AVX2 inline __m256i colour_bits(__m256i above, __m256i at, __m256i below, __m256i mask) {
  const __m256i middle = _mm256_and_si256(at, mask);
  const __m256i half = _mm256_xor_si256(above, middle);
  const __m256i sum = _mm256_xor_si256(half, below);
  const __m256i carry =
      _mm256_or_si256(_mm256_and_si256(above, middle), _mm256_and_si256(half, below));
  // The right column of each pair moved under its left column (the odd
  // bits); a byte-wise add keeps every bit in its byte.
  const __m256i sum_right = _mm256_add_epi8(sum, sum);
  const __m256i carry_right = _mm256_add_epi8(carry, carry);
  const __m256i q_two = _mm256_and_si256(sum, sum_right);
  const __m256i q_one = _mm256_xor_si256(sum, sum_right);
  const __m256i p_one = _mm256_xor_si256(carry, carry_right);
  const __m256i p_two = _mm256_and_si256(carry, carry_right);
  const __m256i low = _mm256_or_si256(p_two, _mm256_and_si256(p_one, q_two));
  const __m256i high =
      _mm256_or_si256(_mm256_xor_si256(p_one, q_two), _mm256_and_si256(p_two, q_one));
  // Both worked out at the left column; the low bit goes to the right one.
  // The 16-bit shift moves into a byte only a bit that the mask clears.
  return _mm256_or_si256(_mm256_and_si256(high, _mm256_set1_epi8(static_cast<char>(0xAA))),
                         _mm256_and_si256(_mm256_srli_epi16(low, 1), _mm256_set1_epi8(0x55)));
}

// The lines whose rows all lie in the picture, in groups of four from an
// even line, for a row of RowBytes bytes and a window of Width bytes (64
// and a tail of 8 or 16). Each line's first 64 window bytes are two blocks
// of 32; the tails of the four lines go together into one block (8 bytes)
// or two (16 bytes). Each row of a group is read once a block, and each
// line passes its row below on to the next line as its row above. In a
// block that holds the wrap-around the bytes past the wrap are taken by a
// byte mask from the row before's load; Split names that block (0 and 1
// the 32-byte blocks, 2 the tail), -1 when there is none.
template <int RowBytes, int Width, int Split>
struct RegularLines {
  static constexpr int k_tail = Width - 64;
  static constexpr int k_margin = (platform::k_line_bytes - Width) / 2;
  static_assert(k_tail == 8 || k_tail == 16);

  // Window byte j of a block is row byte from + j up to the wrap, and
  // from + j - RowBytes after it (the row's beginning).
  struct Offsets {
    int from[3];
  };

  static ENGINE_AVX2 __m256i load_mask(const MaskBlock& m) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data())));
  }

  static ENGINE_AVX2 __m256i load_tail(const uint8_t* p) {
    // The tails of lines 0 to 3 of a group (8 bytes) or of lines 0 and 1
    // (16 bytes), p at line 0's row; line i's row is 2 i rows further.
    if constexpr (k_tail == 8) {
      auto pair = [](const uint8_t* first, const uint8_t* second) ENGINE_AVX2 {
        return _mm_unpacklo_epi64(_mm_loadu_si64(first), _mm_loadu_si64(second));
      };
      return _mm256_inserti128_si256(_mm256_castsi128_si256(pair(p, p + 2 * RowBytes)),
                                     pair(p + 4 * RowBytes, p + 6 * RowBytes), 1);
    } else {
      return _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * RowBytes)), 1);
    }
  }

  static ENGINE_AVX2 void store_tail(__m256i v, uint8_t* const* out) {
    const __m128i low = _mm256_castsi256_si128(v);
    const __m128i high = _mm256_extracti128_si256(v, 1);
    if constexpr (k_tail == 8) {
      _mm_storeu_si64(out[0] + 64, low);
      _mm_storeu_si64(out[1] + 64, _mm_unpackhi_epi64(low, low));
      _mm_storeu_si64(out[2] + 64, high);
      _mm_storeu_si64(out[3] + 64, _mm_unpackhi_epi64(high, high));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + 64), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + 64), high);
    }
  }

  // The nine rows of the four lines from line y, when one of them is not a
  // row of the picture: copied with row 1 in place of the row above it and
  // the last row in place of those below it, with room around them for
  // reads past their ends.
  static constexpr int k_group_rows = 9;
  static constexpr int k_room = 2 * RowBytes;
  using Scratch = std::array<uint8_t, k_room + k_group_rows * RowBytes + k_room>;
  static const uint8_t* group_rows(const ColourScreen& s, int y, Scratch& scratch) {
    const int first = s.top_row + 2 * y - 1;
    for (int j = 0; j < k_group_rows; ++j) {
      const int k = std::clamp(first + j, 1, s.rows);
      std::memcpy(scratch.data() + k_room + j * RowBytes, s.bitmap + (k - 1) * RowBytes, RowBytes);
    }
    return scratch.data() + k_room;
  }

  // The lines from 0 to `lines` - 1, in groups of four; those of the last
  // group past `lines` are made too, and left for the caller to clear.
  static ENGINE_AVX2 void draw(const ColourScreen& s, const MaskPair& masks, int lines) {
    const Window& w = s.window;
    Offsets at;
    for (int b = 0; b < 3; ++b) {
      const int j = 32 * b;
      at.from[b] = j < w.first ? w.left + j : j - w.first;
    }
    alignas(32) uint8_t take_bytes[32];
    const int split_j = 32 * (Split < 0 ? 0 : Split);
    const int size = Split == 2 ? k_tail : 32;
    for (int i = 0; i < 32; ++i) take_bytes[i] = split_j + i % size >= w.first ? 0xFF : 0;
    const __m256i take = _mm256_load_si256(reinterpret_cast<const __m256i*>(take_bytes));
    const __m256i mask[2] = {load_mask(masks[0]), load_mask(masks[1])};
    const __m256i tail_mask = _mm256_blend_epi32(mask[0], mask[1], k_tail == 8 ? 0xCC : 0xF0);

    // Row r's load of a block, from `from`, runs past the row's end into
    // row r + 1's beginning: so the wrapped bytes of row r's block are
    // those that row r - 1's load holds there, and each row is read once.
    auto merge = [&](__m256i v, __m256i before)
                     ENGINE_AVX2 { return _mm256_blendv_epi8(v, before, take); };
    auto block_column = [&](const uint8_t* above, uint8_t* const* out, auto b) ENGINE_AVX2 {
      const uint8_t* p = above + at.from[b];
      __m256i raw = load32(p);
      __m256i top = raw;
      if constexpr (b == Split) top = merge(raw, load32(p - RowBytes));
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) {
        const __m256i raw_at = load32(p + (2 * i + 1) * RowBytes);
        const __m256i raw_below = load32(p + (2 * i + 2) * RowBytes);
        __m256i middle = raw_at;
        __m256i bottom = raw_below;
        if constexpr (b == Split) {
          middle = merge(raw_at, raw);
          bottom = merge(raw_below, raw_at);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[i] + 32 * b),
                            colour_bits(top, middle, bottom, mask[i & 1]));
        raw = raw_below;
        top = bottom;
      }
    };
    auto tails = [&](const uint8_t* above, uint8_t* const* out) ENGINE_AVX2 {
#pragma GCC unroll 4
      for (int i = 0; i < 4; i += 32 / k_tail) {
        const uint8_t* p = above + 2 * i * RowBytes + at.from[2];
        __m256i t[3] = {load_tail(p), load_tail(p + RowBytes), load_tail(p + 2 * RowBytes)};
        if constexpr (Split == 2) {
          const __m256i before = load_tail(p - RowBytes);
          t[2] = merge(t[2], t[1]);
          t[1] = merge(t[1], t[0]);
          t[0] = merge(t[0], before);
        }
        store_tail(colour_bits(t[0], t[1], t[2], tail_mask), out + i);
      }
    };
    using B0 = std::integral_constant<int, 0>;
    using B1 = std::integral_constant<int, 1>;

    Scratch scratch;
    for (int y = 0; y < lines; y += 4) {
      // Row k - 1 of line y's row k.
      const int k = s.top_row + 2 * y;
      const uint8_t* above =
          k >= 2 && k + 7 <= s.rows ? s.bitmap + (k - 2) * RowBytes : group_rows(s, y, scratch);
      uint8_t* out[4];
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) {
        out[i] = line_window(s, y + i);
        if constexpr (k_margin > 0) {
          std::memset(out[i] - k_margin, 0, k_margin);
          std::memset(out[i] + Width, 0, k_margin);
        }
      }
      block_column(above, out, B0());
      block_column(above, out, B1());
      tails(above, out);
    }
  }
};

// Which block of RegularLines holds the wrap-around.
int split_block(const Window& w, int tail) {
  const int width = w.first + w.second;
  if (w.first >= width) return -1;
  if (w.first < 32) return w.first == 0 ? -1 : 0;
  if (w.first < 64) return w.first == 32 ? -1 : 1;
  return w.first == 64 ? -1 : (tail > 0 ? 2 : -1);
}

template <int RowBytes, int Width>
ENGINE_AVX2 void draw_regular(const ColourScreen& s, const MaskPair& masks, int lines) {
  switch (split_block(s.window, Width - 64)) {
    case 0:
      return RegularLines<RowBytes, Width, 0>::draw(s, masks, lines);
    case 1:
      return RegularLines<RowBytes, Width, 1>::draw(s, masks, lines);
    case 2:
      return RegularLines<RowBytes, Width, 2>::draw(s, masks, lines);
    default:
      return RegularLines<RowBytes, Width, -1>::draw(s, masks, lines);
  }
}

// The whole screen.
void colour_screen_avx2(const MaskPair& masks, const ColourScreen& s, bool portrait) {
  const int lines = colour_screen_lines(s);
  if (portrait)
    draw_regular<layout::k_portrait_row_bytes, layout::k_portrait_window_bytes>(s, masks, lines);
  else
    draw_regular<layout::k_landscape_row_bytes, layout::k_landscape_window_bytes>(s, masks, lines);
  clear_lines_from(s, lines);
}

#endif

}  // namespace

int colour_screen_lines(const ColourScreen& s) {
  return std::clamp((s.rows - s.top_row) / 2 + 1, 1, k_screen_lines);
}

void colour_screen(const ColourTables& tables, const MaskPair& masks, const ColourScreen& s,
                   [[maybe_unused]] Isa isa) {
#ifdef ENGINE_X86
  // The two geometries of the engine's views, with their margins.
  const int width = s.window.first + s.window.second;
  const bool portrait = s.row_bytes == layout::k_portrait_row_bytes &&
                        width == layout::k_portrait_window_bytes && s.margin == 4;
  const bool landscape = s.row_bytes == layout::k_landscape_row_bytes &&
                         width == layout::k_landscape_window_bytes && s.margin == 0;
  if (isa == Isa::avx2 && tables.engine_colours && (portrait || landscape) && s.top_row >= 1 &&
      s.top_row <= s.rows && __builtin_cpu_supports("avx2"))
    return colour_screen_avx2(masks, s, portrait);
#endif
  colour_screen_by_lines(tables, masks, s, isa);
}

}  // namespace engine::kernels
