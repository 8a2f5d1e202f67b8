// The image module, luxo_image: libvips behind a table of functions that
// the converter opens the first time an image is converted (image_loader.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "converter/image/image_decoder.h"

namespace image {

struct ImageCodec {
  decltype(&decode_image) decode;
};

// Program and module hand each other vectors, strings and results, so both
// must come from the same build; a module whose types have other sizes is
// refused instead of misread.
inline constexpr std::uint64_t k_image_module_layout =
    (std::uint64_t{sizeof(ImageCodec)} << 48) ^ (std::uint64_t{sizeof(DecodeRequest)} << 40) ^
    (std::uint64_t{sizeof(PlacedImage)} << 32) ^
    (std::uint64_t{sizeof(util::Result<PlacedImage, std::string>)} << 16) ^
    std::uint64_t{sizeof(std::string)};

inline constexpr char k_image_codec_entry[] = "luxo_image_codec_v1";

}  // namespace image

extern "C" const image::ImageCodec* luxo_image_codec_v1(std::uint64_t layout);
