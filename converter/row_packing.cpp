#include "converter/row_packing.h"

namespace converter {

namespace {

bool run_starts(std::span<const uint8_t, k_row_bytes> row, int i) {
  return i + 2 < k_row_bytes && row[i] == row[i + 1] && row[i] == row[i + 2];
}

}  // namespace

int pack_row_bytes(std::span<const uint8_t, k_row_bytes> row,
                   std::span<uint8_t, k_packed_row_bytes> packed) {
  int length = 0;
  int i = 0;
  while (i < k_row_bytes) {
    if (!run_starts(row, i)) {
      const int header = length++;
      int copied = 0;
      while (i < k_row_bytes && !run_starts(row, i)) {
        packed[length++] = static_cast<uint8_t>(row[i++] ^ 0xFF);
        ++copied;
      }
      packed[header] = static_cast<uint8_t>(copied - 1);
    } else {
      const uint8_t value = row[i];
      int run = 3;
      while (i + run < k_row_bytes && row[i + run] == value) ++run;
      // A repeat header is 1 - count as a signed byte: 257 - run is that
      // value's unsigned form (254 for 3 bytes down to 185 for 72).
      packed[length++] = static_cast<uint8_t>(257 - run);
      packed[length++] = static_cast<uint8_t>(value ^ 0xFF);
      i += run;
    }
  }
  return length;
}

}  // namespace converter
