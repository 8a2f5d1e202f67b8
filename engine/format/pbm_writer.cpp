/*
 * Writes the text header and the inverted bitmap into one buffer allocated at its final size.
 */
#include "engine/format/pbm_writer.h"

#include <algorithm>
#include <string>

namespace format {

std::vector<uint8_t> encode_pbm(int width, int height, std::span<const uint8_t> lit_bits) {
  const std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  // Rounded up to whole bytes: 10 pixels take 2. lit_bits must hold at least row_bytes * height
  // bytes.
  const std::size_t row_bytes = (width + 7) / 8;
  const std::size_t bitmap_bytes = row_bytes * height;
  std::vector<uint8_t> out(header.size() + bitmap_bytes);
  std::copy(header.begin(), header.end(), out.begin());
  // PBM's 1 is black ink, the bitmap's 1 a lit pixel.
  std::transform(lit_bits.begin(), lit_bits.begin() + bitmap_bytes, out.begin() + header.size(),
                 [](uint8_t bits) { return static_cast<uint8_t>(~bits); });
  return out;
}

}  // namespace format
