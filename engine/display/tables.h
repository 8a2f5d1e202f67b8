// The engine's lookup tables in the bitmap buffer: built once by the first
// load of a run and only read afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "engine/display/engine.h"

namespace engine {

// The five contrast levels of the Smart and colorization modes: even-line
// mask bytes, then odd-line mask bytes.
inline constexpr std::array<std::array<uint8_t, 4>, 5> k_mask_levels{{
    {0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFB, 0xFB, 0xFF},
    {0xFB, 0xFB, 0xBF, 0xBF},
    {0xEE, 0xFE, 0xFB, 0xBB},
    {0xEE, 0xEE, 0xBB, 0xBB},
}};

// Writes mask_table (done by every load).
void write_mask_table(Buffer& bitmap_buffer);

// Builds pair_double_table, bit_double_table, pair_count_nibble,
// colour_high, colour_low, pair_count_table, bit_reverse_table,
// smooth_left_table and smooth_right_table.
void build_tables(Buffer& bitmap_buffer);

}  // namespace engine
