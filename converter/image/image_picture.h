// An image file made into a picture file: decoded and laid on the
// 576 x 720 page (image_decoder.h), dithered (dither.h), and packed as the
// converter packs printer art, behind the same header naming the input.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/image/dither.h"
#include "converter/image/image_decoder.h"
#include "engine/util/result.h"

namespace image {

struct ImageOptions {
  Fit fit = Fit::contain;
  Dither dither = Dither::atkinson;
  bool invert = false;  // the image (not the white margins) as a negative
};

std::optional<Fit> fit_named(const std::string& name);
std::string_view to_string(Fit fit);

struct ImagePicture {
  std::vector<uint8_t> file;  // the picture file
  int source_width = 0;
  int source_height = 0;
};

// The picture of an image of the given kind; name is what the header
// records (converter::header_name). A failure is a short reason.
util::Result<ImagePicture, std::string> image_picture(std::span<const uint8_t> bytes,
                                                      ImageKind kind, const ImageOptions& options,
                                                      const std::string& name);

// The picture of an image already decoded and laid on the page: dithered,
// placed on the white page and packed. The browser build decodes images
// itself and starts here.
ImagePicture placed_picture(PlacedImage placed, const ImageOptions& options,
                            const std::string& name);

// The picture file of a page of 576 x 720 pixels, one byte a pixel (1 for
// white): header, empty MacPaint header and 720 packed rows.
std::vector<uint8_t> picture_file(std::span<const uint8_t> white, const std::string& name);

}  // namespace image
