// Small grey pictures of a picture file, for file managers' thumbnails:
// each pixel is the share of lit pixels in the area of the picture it
// covers (area averaging), so that fine patterns and text stay readable as
// greys where dropping pixels would lose them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/format/image.h"
#include "engine/util/result.h"

namespace picture_export {

inline constexpr int k_max_thumbnail_size = 720;

// The portrait bitmap (720 rows of 72 bytes, 1 = lit) reduced to width x
// height (each at most the bitmap's) by area averaging: a grey image (one
// channel, 255 white).
format::Image area_average(std::span<const uint8_t> bitmap, int width, int height);

// The thumbnail of a picture file whose larger side is size pixels (1 to
// 720), the picture's 4:5 shape kept, as an 8-bit grey PNG.
util::Result<std::vector<uint8_t>, std::string> thumbnail_png(std::span<const uint8_t> file_bytes,
                                                              int size);

}  // namespace picture_export
