#include "engine/format/pbm_writer.h"

#include <string>

namespace format {

std::vector<uint8_t> encode_pbm(int width, int height, std::span<const uint8_t> lit_bits) {
  const std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  const std::size_t row_bytes = (width + 7) / 8;
  out.reserve(out.size() + row_bytes * height);
  for (std::size_t i = 0; i < row_bytes * height; ++i)
    out.push_back(static_cast<uint8_t>(~lit_bits[i]));
  return out;
}

}  // namespace format
