// The packing of one picture row as the converter writes it, on its own so
// that libluxo can write pictures without the rest of the converter.
#pragma once

#include <cstdint>
#include <span>

namespace converter {

inline constexpr int k_row_bytes = 72;         // 576 pixels of one picture row
inline constexpr int k_packed_row_bytes = 73;  // the longest packing: one literal group of 72

// Packs one row (a set bit white): runs of 3 to 72 equal bytes and literal
// groups of up to 72, each byte complemented so that a set bit is black.
// Returns the packed length (2 to 73).
int pack_row_bytes(std::span<const uint8_t, k_row_bytes> row,
                   std::span<uint8_t, k_packed_row_bytes> packed);

}  // namespace converter
