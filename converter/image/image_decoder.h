// Decoding an image file into the grey page that dithering works on. The
// decoder is a loadable module of its own (image_module.h), the only part of
// the converter that links libvips, so that a conversion of printer art
// never loads it; decode_image opens the module the first time it is called.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/image/image_kind.h"
#include "engine/util/result.h"

namespace image {

// How an image is laid on the page. contain: all of it, as large as fits,
// centred, the rest of the page white; cover: the whole page, the image cut
// at its centre where it overhangs; stretch: the whole image to the whole
// page, its shape lost.
enum class Fit { contain, cover, stretch };

// The size of an image of width x height on a page of page_width x
// page_height as fit lays it (for cover before the overhang is cut). The
// decoder in the module and the page of the browser build both use it.
struct PageSize {
  int width = 0;
  int height = 0;
};
inline PageSize page_size(int width, int height, Fit fit, int page_width, int page_height) {
  const double pw = page_width;
  const double ph = page_height;
  const auto scaled = [](double size, double scale) {
    return std::max(1, static_cast<int>(std::lround(size * scale)));
  };
  switch (fit) {
    case Fit::stretch:
      return {page_width, page_height};
    case Fit::cover: {
      const double scale = std::max(pw / width, ph / height);
      return {std::max(page_width, scaled(width, scale)),
              std::max(page_height, scaled(height, scale))};
    }
    case Fit::contain:
      break;
  }
  const double scale = std::min(pw / width, ph / height);
  return {std::min(page_width, scaled(width, scale)), std::min(page_height, scaled(height, scale))};
}

// Images whose header declares more pixels than this are refused before
// anything is decoded.
inline constexpr uint64_t k_max_image_pixels = 100'000'000;

struct DecodeRequest {
  std::span<const uint8_t> bytes;  // the whole file
  ImageKind kind = ImageKind::none;
  Fit fit = Fit::contain;
  int page_width = 576;
  int page_height = 720;
  uint64_t max_pixels = k_max_image_pixels;
};

// The image as it sits on the page: width x height samples placed with
// their top left corner at (left, top); the page outside is white. Each
// sample is the luminance in linear light (0 black, 1 white), the source's
// colour profile applied, its orientation turned upright and its
// transparency laid on white. Resampling may overshoot 0 and 1 a little.
struct PlacedImage {
  int source_width = 0;  // the image upright, before resampling
  int source_height = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<float> linear;
};

// A failure is a short reason: the decoder's own words for a cut or corrupt
// file, the declared size of an image too large to decode, or why the
// module cannot be opened.
util::Result<PlacedImage, std::string> decode_image(const DecodeRequest& request);

}  // namespace image
