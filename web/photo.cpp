// The page's photo converter (photo.js, its own small WebAssembly module):
// a picture file from an image the browser has decoded. The browser hands
// over upright sRGB pixels with any transparency already laid on white;
// from there the steps are the converter's own: sRGB to linear light,
// Rec. 709 luminance, resampling in linear light to the size the fit asks
// for, the cut of a cover, and the converter's dithering and packing
// (converter/image), with its defaults.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "converter/batch.h"
#include "converter/image/image_decoder.h"
#include "converter/image/image_picture.h"

namespace {

constexpr int k_page_width = 576;
constexpr int k_page_height = 720;

// sRGB to linear light as the native decoder computes it: the level as a
// float, the curve in double, the result as a float.
const std::vector<float>& linear_levels() {
  static const std::vector<float> levels = [] {
    std::vector<float> out(256);
    for (int i = 0; i < 256; ++i) {
      const float f = static_cast<float>(i) / 255;
      const double v = f <= 0.04045 ? f / 12.92 : std::pow((f + 0.055) / 1.055, 2.4);
      out[i] = static_cast<float>(v);
    }
    return out;
  }();
  return levels;
}

std::vector<float> luminance(const uint8_t* rgba, int width, int height) {
  const std::vector<float>& level = linear_levels();
  std::vector<float> out(std::size_t(width) * std::size_t(height));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const uint8_t* p = rgba + 4 * i;
    double t = 0;
    t += 0.2126 * level[p[0]];
    t += 0.7152 * level[p[1]];
    t += 0.0722 * level[p[2]];
    out[i] = static_cast<float>(t);
  }
  return out;
}

double lanczos3(double x) {
  if (x == 0) return 1;
  if (x <= -3 || x >= 3) return 0;
  const double px = std::numbers::pi * x;
  return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// One pass of Lanczos-3 resampling along one axis: count samples `from`
// apart become `to` samples. A reduction widens the kernel by its factor,
// so that every source sample counts; the edges repeat the last sample.
std::vector<float> resample(const std::vector<float>& in, int from, int to, int lines,
                            std::size_t along, std::size_t across) {
  std::vector<float> out(std::size_t(to) * lines);
  const std::size_t out_along = along == 1 ? 1 : std::size_t(lines);
  const std::size_t out_across = along == 1 ? std::size_t(to) : 1;
  const double ratio = double(from) / to;
  const double widen = std::max(1.0, ratio);
  const double support = 3 * widen;
  std::vector<double> weights;
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * ratio - 0.5;
    const int first = static_cast<int>(std::floor(centre - support)) + 1;
    const int last = static_cast<int>(std::ceil(centre + support)) - 1;
    weights.assign(std::size_t(last - first + 1), 0);
    double total = 0;
    for (int j = first; j <= last; ++j)
      total += weights[j - first] = lanczos3((j - centre) / widen);
    for (int line = 0; line < lines; ++line) {
      double sum = 0;
      for (int j = first; j <= last; ++j) {
        const int k = std::clamp(j, 0, from - 1);
        sum += weights[j - first] * in[line * across + std::size_t(k) * along];
      }
      out[line * out_across + std::size_t(i) * out_along] = static_cast<float>(sum / total);
    }
  }
  return out;
}

std::vector<uint8_t> result;

}  // namespace

// The picture file of a width x height RGBA image with the given fit
// (0 contain, 1 cover, 2 stretch), its header naming the image's file
// `name` as the converter names its input; its length is
// returned and its bytes are at photo_result().
extern "C" EMSCRIPTEN_KEEPALIVE int photo_convert(const uint8_t* rgba, int width, int height,
                                                  int fit, const char* name) {
  if (width <= 0 || height <= 0 || fit < 0 || fit > 2) return 0;
  const image::Fit how = static_cast<image::Fit>(fit);
  const image::PageSize size = image::page_size(width, height, how, k_page_width, k_page_height);
  std::vector<float> grey = luminance(rgba, width, height);
  if (size.width != width) grey = resample(grey, width, size.width, height, 1, width);
  if (size.height != height) grey = resample(grey, height, size.height, size.width, size.width, 1);

  image::PlacedImage placed;
  placed.source_width = width;
  placed.source_height = height;
  placed.width = std::min(size.width, k_page_width);
  placed.height = std::min(size.height, k_page_height);
  const int cut_left = (size.width - placed.width) / 2;
  const int cut_top = (size.height - placed.height) / 2;
  placed.left = (k_page_width - placed.width) / 2;
  placed.top = (k_page_height - placed.height) / 2;
  placed.linear.resize(std::size_t(placed.width) * placed.height);
  for (int y = 0; y < placed.height; ++y) {
    std::copy_n(grey.begin() + std::ptrdiff_t(y + cut_top) * size.width + cut_left, placed.width,
                placed.linear.begin() + std::ptrdiff_t(y) * placed.width);
  }
  result =
      image::placed_picture(std::move(placed), image::ImageOptions{}, converter::header_name(name))
          .file;
  return static_cast<int>(result.size());
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* photo_result() {
  return result.data();
}
