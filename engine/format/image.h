// A picture as rows of 8-bit samples: what the codecs decode, the screen
// renders and the thumbnails reduce to, one type for all of them.
#pragma once

#include <cstdint>
#include <vector>

namespace format {

// width x height pixels, rows top first without padding, each pixel
// `channels` samples: 1 for grey (255 white), 3 for r, g, b.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> samples;
};

}  // namespace format
