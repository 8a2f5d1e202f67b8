// The inner loops of the widening and three-row drawing modes, one line's
// window at a time. They use the engine's 16-entry tables: on processors
// with SSSE3 a whole 16-entry table sits in one register and 16 bytes are
// looked up at once; elsewhere the same tables are read byte by byte.
//
// Each loop writes exactly its output, in blocks of 16 row bytes (the last
// block of a run moved back to end with the run); a run shorter than a
// block is made in scratch. So rows may be read up to 15 bytes past a run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace engine::kernels {

inline constexpr int k_block_bytes = 16;

// A line's window of row bytes: `first` bytes from byte `left` on, then
// `second` bytes from the row's beginning (the wrap-around). left and
// row_bytes are even, so both runs begin on an even byte of the row.
struct Window {
  int left = 0;
  int first = 0;
  int second = 0;
};

inline Window make_window(int row_bytes, int left, int count) {
  const int first = count < row_bytes - left ? count : row_bytes - left;
  return {left, first, count - first};
}

// One screen line to make: the rows above, at and below the line's row
// (the widening modes use only `at`), where the line's window goes, and
// whether the line is odd (it then takes the second mask).
struct LineJob {
  const uint8_t* above;
  const uint8_t* at;
  const uint8_t* below;
  uint8_t* out;
  int odd;
};

// The loops a processor can run: the portable ones always, the SSSE3 ones
// where it has SSSE3, and where it has AVX2 too, a colorization loop that
// works on 32 bytes at once (the widening then uses the SSSE3 loop).
enum class Isa { portable, ssse3, avx2 };
std::string_view to_string(Isa isa);
Isa best_isa();

// The lines of one drawing are made in one call, so that the choice of
// loop is made once and the loops run without a call per line. An isa the
// processor does not have is taken as portable.

// Each window byte b of a line made into the two screen bytes
// table[b / 16] and table[b % 16].
void widen_lines(const uint8_t* table, const Window& window, std::span<const LineJob> lines,
                 Isa isa = best_isa());

// The line's mask bytes (the even-row-byte one first) repeated over a
// block, made once per drawing.
using MaskBlock = std::array<uint8_t, k_block_bytes>;
MaskBlock make_mask_block(const uint8_t* mask_pair_bytes);

// The tables of the colorization, copied once per drawing from the
// engine's buffer into whole blocks.
struct ColourTables {
  alignas(16) std::array<uint8_t, k_block_bytes> pair_count_nibble{};
  alignas(16) std::array<uint8_t, k_block_bytes> colour_high{};  // 8 entries, then 0
  alignas(16) std::array<uint8_t, k_block_bytes> colour_low{};   // 8 entries, then 0
  const uint8_t* pair_count_table = nullptr;  // 256 16-bit entries, little-endian
  // When pair_count_nibble counts lit pixels (as the engine's table does),
  // the colour of a 2 x 3 block by a nibble of two bits of the rows' sum
  // and two of their carry (see colour_lines): colour_high and colour_low,
  // each also times 16.
  bool counts_lit_pixels = false;
  // When all three tables are the engine's own (as built at the first
  // load): the colour of a count is then the one colour_screen works out.
  bool engine_colours = false;
  alignas(16) std::array<uint8_t, k_block_bytes> sum_colour_high{};
  alignas(16) std::array<uint8_t, k_block_bytes> sum_colour_high16{};
  alignas(16) std::array<uint8_t, k_block_bytes> sum_colour_low{};
  alignas(16) std::array<uint8_t, k_block_bytes> sum_colour_low16{};
};
ColourTables make_colour_tables(const uint8_t* bitmap_buffer);

using MaskPair = std::array<MaskBlock, 2>;  // even lines, odd lines

// Smart is made line by line by vote_line (block_loops.h).

// Colorization: each window byte's four 2 x 3 blocks counted and coloured.
void colour_lines(const ColourTables& tables, const Window& window, const MaskPair& masks,
                  std::span<const LineJob> lines, Isa isa = best_isa());

// A whole colorization screen: line y from row top_row + 2y and its
// neighbours (row 1 standing in for the row above it, the last row for the
// row below it), between margins of zero bytes; line 0 always from a row,
// the lines past the last row zero. Writes the 200 lines of 80 bytes and
// nothing else of the video memory.
struct ColourScreen {
  const uint8_t* bitmap = nullptr;  // row 1
  int rows = 0;
  int row_bytes = 0;
  int top_row = 1;
  Window window;
  int margin = 0;  // window + 2 x margin is a screen line
  uint8_t* video = nullptr;
};

// The number of lines drawn from rows; the others are blank.
int colour_screen_lines(const ColourScreen& screen);

// With AVX2 and the engine's own tables the screen is made in one pass
// that works out each block's colour with logical operations on the rows'
// bits; otherwise line by line through colour_lines with the same isa.
void colour_screen(const ColourTables& tables, const MaskPair& masks, const ColourScreen& screen,
                   Isa isa = best_isa());

}  // namespace engine::kernels
