#include "engine/export/thumbnail.h"

#include <algorithm>

#include "engine/export/picture_export.h"
#include "engine/format/png_writer.h"

namespace picture_export {

namespace {

// How much of each source pixel falls into each target pixel along one
// axis, in units where a source pixel is `to` long and a target pixel
// `from` long (so every source pixel gives `to` units in all).
struct Share {
  int source;
  int target;
  uint32_t units;
};

std::vector<Share> shares(int from, int to) {
  std::vector<Share> out;
  for (int s = 0; s < from; ++s) {
    const long begin = static_cast<long>(s) * to;
    const long end = begin + to;
    for (long t = begin / from; t * from < end && t < to; ++t) {
      const long overlap = std::min(end, (t + 1) * from) - std::max(begin, t * from);
      if (overlap > 0) out.push_back({s, static_cast<int>(t), static_cast<uint32_t>(overlap)});
    }
  }
  return out;
}

}  // namespace

format::Image area_average(std::span<const uint8_t> bitmap, int width, int height) {
  format::Image image{width, height, 1, {}};
  const auto across = shares(k_picture_width, width);
  const auto down = shares(k_picture_height, height);
  // Lit units of each source row in each target column, then of each
  // target row.
  std::vector<uint64_t> row_sums(static_cast<std::size_t>(width));
  std::vector<uint64_t> sums(static_cast<std::size_t>(width) * height);
  std::size_t next_share = 0;
  for (int y = 0; y < k_picture_height; ++y) {
    std::fill(row_sums.begin(), row_sums.end(), 0);
    const uint8_t* row = bitmap.data() + static_cast<std::size_t>(y) * (k_picture_width / 8);
    for (const Share& share : across) {
      if ((row[share.source / 8] >> (7 - share.source % 8)) & 1)
        row_sums[share.target] += share.units;
    }
    for (; next_share < down.size() && down[next_share].source == y; ++next_share) {
      const Share& share = down[next_share];
      uint64_t* out = sums.data() + static_cast<std::size_t>(share.target) * width;
      for (int x = 0; x < width; ++x) out[x] += row_sums[x] * share.units;
    }
  }
  const uint64_t whole = static_cast<uint64_t>(k_picture_width) * k_picture_height;
  image.samples.resize(sums.size());
  for (std::size_t i = 0; i < sums.size(); ++i)
    image.samples[i] = static_cast<uint8_t>((sums[i] * 255 + whole / 2) / whole);
  return image;
}

util::Result<std::vector<uint8_t>, std::string> thumbnail_png(std::span<const uint8_t> file_bytes,
                                                              int size) {
  if (size < 1 || size > k_max_thumbnail_size)
    return util::fail("thumbnail size " + std::to_string(size) + " is not 1 to 720");
  const int width = std::max(1, (size * k_picture_width + k_picture_height / 2) / k_picture_height);
  const format::Image image = area_average(unpack_picture_file(file_bytes), width, size);
  return format::encode_png_gray8(image.width, image.height, image.samples);
}

}  // namespace picture_export
