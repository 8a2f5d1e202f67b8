// The grey PNG pictures (encode_png_gray1 and encode_png_gray8 of
// png_writer.h), written by the programs themselves with libdeflate rather
// than through the PNG module: exports, thumbnails and contact sheets are
// what batch runs make by the thousand, and opening libpng and zlib would
// cost such a run more than writing its picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/util/result.h"

namespace format {

// A greyscale PNG of bit_depth (1 or 8) bits a pixel, rows of row_bytes
// bytes, top first.
util::Result<std::vector<uint8_t>, std::string> encode_png_grey(int width, int height,
                                                                int bit_depth,
                                                                std::span<const uint8_t> pixels);

}  // namespace format
