// PNG encoding into bytes in memory: the grey pictures by the programs
// themselves (png_grey.h), the others through libpng in the PNG module.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/format/image.h"
#include "engine/util/result.h"

namespace format {

// 8-bit RGB, rows top first, 3 bytes a pixel.
util::Result<std::vector<uint8_t>, std::string> encode_png_rgb(int width, int height,
                                                               std::span<const uint8_t> rgb);

// 1-bit grayscale, rows top first, (width + 7) / 8 bytes a row, most
// significant bit leftmost, 1 = white.
util::Result<std::vector<uint8_t>, std::string> encode_png_gray1(int width, int height,
                                                                 std::span<const uint8_t> bits);

// 8-bit grayscale, rows top first, a byte a pixel, 255 = white.
util::Result<std::vector<uint8_t>, std::string> encode_png_gray8(int width, int height,
                                                                 std::span<const uint8_t> grey);

// Where a PNG written row by row goes, a piece at a time as it is made;
// false when the piece could not be taken (the writer then fails). Must not
// throw.
using PngSink = std::function<bool(std::span<const uint8_t>)>;

// An 8-bit grayscale PNG (255 = white) written row by row, so that a
// picture of any height needs only the memory of its compressor.
class PngRowWriter {
 public:
  virtual ~PngRowWriter() = default;
  // Whole rows, top first, a byte a pixel.
  virtual util::Result<void, std::string> write_rows(std::span<const uint8_t> rows) = 0;
  // Ends the picture once all its rows are written.
  virtual util::Result<void, std::string> finish() = 0;
};
// Fails (with "out of memory" when that is why) without writing anything.
util::Result<std::unique_ptr<PngRowWriter>, std::string> start_png_gray8(int width, int height,
                                                                         PngSink sink);

// Indexed colour at 1, 2 or 4 bits a pixel (rows top first, (width *
// bit_depth + 7) / 8 bytes a row, leftmost pixel in the most significant
// bits) with up to 2^bit_depth palette entries of 3 bytes (r, g, b).
// Written at zlib's fastest level and without row filters, for pictures
// that are written often and are mostly flat areas.
util::Result<std::vector<uint8_t>, std::string> encode_png_indexed(
    int width, int height, int bit_depth, std::span<const uint8_t> palette_rgb,
    std::span<const uint8_t> indices);

// Decoding, for tests and comparisons: 8-bit RGB of any PNG (3 channels).
util::Result<Image, std::string> decode_png_rgb(std::span<const uint8_t> png);

}  // namespace format
