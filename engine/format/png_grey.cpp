#include "engine/format/png_grey.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

namespace format {
namespace {

using Bytes = std::vector<uint8_t>;

// The deflate levels, chosen by measuring the samples, their thumbnails and
// a contact sheet against zlib at level 9 with the best of its filters
// (bench/png_export.sh times a whole export against a PBM export).
//
// 1-bit pictures: no PNG filter helps (a filter works on whole bytes, eight
// pixels here). Level 2 makes the busy sample within 12% of zlib's smallest
// in a tenth of zlib's level-6 time, so that a PNG export costs less than
// 1.5 times a PBM export; level 1 is a quarter larger, and level 6 takes
// twice as long on the busy picture. A plainer picture (level 2 makes less
// than a tenth of its bytes) is deflated again at level 5, which costs
// little there and brings the wavy sample from 1.36 to 1.20 times zlib's
// smallest.
//
// A picture whose rows mostly repeat one of the few rows above them (fill
// patterns, text on white, blank pages) is deflated once at level 8: the
// lower levels find only the nearest of its many equal rows and stay at 1.6
// to 2 times zlib's smallest (the patterned sample: 1,606 bytes against
// 774), where level 8 comes within 1%, and on such pictures it costs no
// more than the two passes above. The rows are counted first, which takes
// a few microseconds.
// 8-bit pictures are thumbnails, scaled-down dithering where the predictors
// only add noise: unfiltered at level 6, the first level that also matches
// over long distances (which the large, nearly black-and-white ones need),
// they are within 5% of zlib's smallest, two to six times faster than zlib's
// level 6 with adaptive filters.
constexpr int k_grey1_level = 2;
constexpr int k_grey1_plain_level = 5;
constexpr int k_grey1_repeating_level = 8;
// "Mostly": at least 7 rows in 10 repeat one of the 8 rows above them. The
// patterned sample and text pictures have three in four, pictures with
// many lines of text a little over half, drawings and photographs almost
// none.
constexpr int k_repeat_window = 8;
constexpr int k_repeating_tenths = 7;
constexpr int k_grey8_level = 6;

void put_u32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Leaves room for a chunk's length and type; its data follow from the
// position returned.
std::size_t open_chunk(Bytes& out) {
  out.resize(out.size() + 8);
  return out.size();
}

// Ends the chunk of `type` whose data are the bytes from `start` to the end.
void close_chunk(Bytes& out, std::size_t start, const char (&type)[5]) {
  const auto length = static_cast<uint32_t>(out.size() - start);
  uint8_t* head = out.data() + start - 8;
  for (int i = 0; i < 4; ++i) head[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  std::memcpy(head + 4, type, 4);
  put_u32(out, libdeflate_crc32(0, head + 4, length + 4));
}

// Whether most rows are the same as one of the k_repeat_window rows above.
// Stops as soon as too many rows were new for the rest to make a majority,
// which on a busy picture is within its first third.
bool rows_mostly_repeat(std::span<const uint8_t> pixels, std::size_t row_bytes, int height) {
  const long new_rows_allowed = static_cast<long>(height) * (10 - k_repeating_tenths) / 10;
  long new_rows = 1;  // the first row repeats none
  for (int y = 1; y < height && new_rows <= new_rows_allowed; ++y) {
    const uint8_t* row = pixels.data() + row_bytes * static_cast<std::size_t>(y);
    bool repeated = false;
    for (int back = 1; back <= k_repeat_window && back <= y && !repeated; ++back)
      repeated = std::memcmp(row, row - row_bytes * static_cast<std::size_t>(back), row_bytes) == 0;
    if (!repeated) ++new_rows;
  }
  return new_rows <= new_rows_allowed;
}

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

util::Result<Bytes, std::string> encode_png_grey(int width, int height, int bit_depth,
                                                 std::span<const uint8_t> pixels) {
  if (width <= 0 || height <= 0 || (bit_depth != 1 && bit_depth != 8))
    return util::fail(std::string("PNG: image size does not match its pixels"));
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * bit_depth + 7) / 8;
  if (pixels.size() < row_bytes * static_cast<std::size_t>(height))
    return util::fail(std::string("PNG: image size does not match its pixels"));

  // Every row unfiltered: filter type 0, then its bytes.
  const std::size_t raw_size = (row_bytes + 1) * static_cast<std::size_t>(height);
  const std::unique_ptr<uint8_t[]> raw(new uint8_t[raw_size]);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = raw.get() + (row_bytes + 1) * static_cast<std::size_t>(y);
    row[0] = 0;
    std::memcpy(row + 1, pixels.data() + row_bytes * static_cast<std::size_t>(y), row_bytes);
  }
  const bool repeating = bit_depth == 1 && rows_mostly_repeat(pixels, row_bytes, height);
  const int level = bit_depth == 8 ? k_grey8_level
                    : repeating    ? k_grey1_repeating_level
                                   : k_grey1_level;
  const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
      libdeflate_alloc_compressor(level));
  if (!compressor) return util::fail(std::string("PNG: out of memory"));

  static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes out(std::begin(signature), std::end(signature));
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), raw_size);
  out.reserve(out.size() + 25 + 12 + bound + 12);
  std::size_t start = open_chunk(out);
  put_u32(out, static_cast<uint32_t>(width));
  put_u32(out, static_cast<uint32_t>(height));
  // The bit depth, colour type 0 (grey), deflate, PNG filtering, not
  // interlaced.
  out.insert(out.end(), {static_cast<uint8_t>(bit_depth), 0, 0, 0, 0});
  close_chunk(out, start, "IHDR");
  // The whole picture in one IDAT chunk.
  start = open_chunk(out);
  out.resize(start + bound);
  const std::size_t packed =
      libdeflate_zlib_compress(compressor.get(), raw.get(), raw_size, out.data() + start, bound);
  if (packed == 0) return util::fail(std::string("PNG: encoding failed"));
  std::size_t size = packed;
  if (bit_depth == 1 && !repeating && packed < raw_size / 10) {
    const std::unique_ptr<libdeflate_compressor, FreeCompressor> stronger(
        libdeflate_alloc_compressor(k_grey1_plain_level));
    Bytes again(packed);
    // 0 when it is not smaller.
    const std::size_t repacked = stronger
                                     ? libdeflate_zlib_compress(stronger.get(), raw.get(), raw_size,
                                                                again.data(), again.size() - 1)
                                     : 0;
    if (repacked > 0) {
      std::memcpy(out.data() + start, again.data(), repacked);
      size = repacked;
    }
  }
  out.resize(start + size);
  close_chunk(out, start, "IDAT");
  start = open_chunk(out);
  close_chunk(out, start, "IEND");
  return out;
}

}  // namespace format
