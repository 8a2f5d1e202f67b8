// PBM encoding: the binary portable bitmap (P4) that netpbm and most image
// tools read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace format {

// A binary PBM of a bitmap of lit pixels, rows top first, (width + 7) / 8
// bytes a row: P4 counts 1 as black ink, so every bit is inverted.
std::vector<uint8_t> encode_pbm(int width, int height, std::span<const uint8_t> lit_bits);

}  // namespace format
