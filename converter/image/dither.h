// Turning a grey image into black and white pixels. Every method works on
// luminance in linear light, so that the share of white pixels in an area
// is the brightness of the source there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace image {

// atkinson: error diffusion over Atkinson's six neighbours, each a sixth
// of the error; floyd_steinberg: Floyd and Steinberg's four, rows taken in
// alternating directions; ordered: an 8 x 8 Bayer matrix;
// threshold: each pixel to the nearer of black and white (line drawings).
enum class Dither { atkinson, floyd_steinberg, ordered, threshold };

std::optional<Dither> dither_named(const std::string& name);
std::string_view to_string(Dither dither);

// Dithers width x height samples (0 black to 1 white; values outside are
// taken as the nearer end) into one byte a pixel, 1 for white. The samples
// are used as working space.
std::vector<uint8_t> dither(std::span<float> linear, int width, int height, Dither method);

}  // namespace image
