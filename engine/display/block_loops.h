// Loops over the blocks of 16 row bytes of a line's window, and the block
// of the Smart vote, which needs no more than the processor's baseline and
// so is inlined straight into the drawing.
#pragma once

#include <cstdint>

#include "engine/display/kernels.h"
#include "engine/display/layout.h"
#include "engine/display/short_copy.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine::kernels {

// for_blocks runs block(i, to) over the blocks of a run of n row bytes,
// each making Scale output bytes per row byte; for_window runs it over both
// runs of a window, with a block maker built from the row offset each run
// begins at. A window that does not wrap and has one of the usual Sizes (the
// portrait's and the landscape's windows, or the double-wide modes') is made
// by a loop of known count, which the compiler unrolls.
//
// The macro makes them for a target: here in namespace portable for every
// processor, and in the kernels' own file once more with the SSSE3 target.
// A loop inlines its blocks only when it has the target they were compiled
// for, and must not have it when it runs on a processor without it.
#define ENGINE_DISPLAY_BLOCK_LOOPS(target)                                                   \
  template <int Scale, class Block>                                                          \
  target inline void for_blocks(int n, uint8_t* out, const Block& block) {                   \
    if (n >= k_block_bytes) {                                                                \
      int i = 0;                                                                             \
      for (; i + k_block_bytes <= n; i += k_block_bytes) block(i, out + Scale * i);          \
      if (i < n) block(n - k_block_bytes, out + Scale * (n - k_block_bytes));                \
    } else if (n > 0) {                                                                      \
      uint8_t scratch[Scale * k_block_bytes];                                                \
      block(0, scratch);                                                                     \
      copy_short<Scale * k_block_bytes>(out, scratch, Scale * n);                            \
    }                                                                                        \
  }                                                                                          \
  template <int Scale, int N, class Block>                                                   \
  target inline bool for_blocks_of(int n, uint8_t* out, const Block& block) {                \
    if (n != N) return false;                                                                \
    for (int i = 0; i + k_block_bytes <= N; i += k_block_bytes) block(i, out + Scale * i);   \
    if constexpr (N % k_block_bytes != 0)                                                    \
      block(N - k_block_bytes, out + Scale * (N - k_block_bytes));                           \
    return true;                                                                             \
  }                                                                                          \
  template <int Scale, int... Sizes, class MakeBlock>                                        \
  target inline void for_window(const Window& window, uint8_t* out, const MakeBlock& make) { \
    if (window.second == 0 &&                                                                \
        (for_blocks_of<Scale, Sizes>(window.first, out, make(window.left)) || ...))          \
      return;                                                                                \
    for_blocks<Scale>(window.first, out, make(window.left));                                 \
    for_blocks<Scale>(window.second, out + Scale * window.first, make(0));                   \
  }

namespace portable {
ENGINE_DISPLAY_BLOCK_LOOPS()
}  // namespace portable

// One block of the Smart vote: (a AND c) OR (b AND mask AND (a OR c)).
struct VoteBlock {
  const uint8_t* a;
  const uint8_t* b;
  const uint8_t* c;
#ifdef __SSE2__
  __m128i mask;
#else
  const uint8_t* m;
#endif
  void operator()(int i, uint8_t* to) const {
#ifdef __SSE2__
    auto load = [](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i above = load(a + i);
    const __m128i below = load(c + i);
    const __m128i at = _mm_and_si128(load(b + i), mask);
    const __m128i vote =
        _mm_or_si128(_mm_and_si128(above, below), _mm_and_si128(at, _mm_or_si128(above, below)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), vote);
#else
    for (int j = 0; j < k_block_bytes; ++j) {
      const int above = a[i + j], below = c[i + j];
      to[j] = static_cast<uint8_t>((above & below) | (b[i + j] & m[j] & (above | below)));
    }
#endif
  }
};

// Smart: one line's window.
inline void vote_line(const LineJob& line, const Window& window, const MaskBlock& mask) {
#ifdef __SSE2__
  const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data()));
#else
  const uint8_t* m = mask.data();
#endif
  portable::for_window<1, layout::k_portrait_window_bytes, layout::k_landscape_window_bytes>(
      window, line.out, [&](int from) {
        return VoteBlock{line.above + from, line.at + from, line.below + from, m};
      });
}

}  // namespace engine::kernels
