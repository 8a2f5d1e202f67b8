// Turning a bitmap a quarter turn counterclockwise, 8 x 8 pixels at a time.
#pragma once

#include <cstdint>

#include "engine/display/kernels.h"

namespace engine {

// Writes into `turned` (rows of rows / 8 bytes) the bitmap `upright` (rows
// of row_bytes bytes, rows a multiple of 8) turned a quarter turn
// counterclockwise: turned pixel (R, X) is upright pixel (column
// 8 x row_bytes - 1 - R, row X), all from 0. Upright byte column
// row_bytes - 1 gives turned rows 0 to 7; within an 8 x 8 block the
// block's first upright row goes into the most significant bit. isa
// chooses the loop: 32 rows at a time with AVX2, 8 with SSE2 (ssse3), one
// block at a time (portable); a loop the processor lacks falls back.
void turn_counterclockwise(const uint8_t* upright, int rows, int row_bytes, uint8_t* turned,
                           kernels::Isa isa = kernels::best_isa());

// The same one block at a time without vector instructions (what processors
// without SSE2 run; the tests compare them).
void turn_counterclockwise_bytewise(const uint8_t* upright, int rows, int row_bytes,
                                    uint8_t* turned);

}  // namespace engine
