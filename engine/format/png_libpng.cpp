// The PNG module: encoding and decoding through libpng and zlib, handed to
// the program as a table of functions (png_module.h). The grey pictures are
// written by the programs themselves (png_grey.h).
#include <png.h>
#include <zlib.h>

#include <cstring>

#include "engine/format/png_module.h"

namespace format::libpng {
namespace {

using Bytes = std::vector<uint8_t>;

void append_data(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// How encode() differs between the picture kinds: the palette of an indexed
// picture and the deflate settings.
struct Settings {
  std::span<const uint8_t> palette_rgb;
  bool fast = false;
};

util::Result<Bytes, std::string> encode(int width, int height, int bit_depth, int colour_type,
                                        std::size_t row_bytes, std::span<const uint8_t> pixels,
                                        const Settings& settings = {}) {
  if (width <= 0 || height <= 0 || pixels.size() < row_bytes * static_cast<std::size_t>(height))
    return util::fail(std::string("PNG: image size does not match its pixels"));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return util::fail(std::string("PNG: out of memory"));
  }
  Bytes out;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return util::fail(std::string("PNG: encoding failed"));
  }
  png_set_write_fn(png, &out, append_data, flush_nothing);
  png_set_IHDR(png, info, width, height, bit_depth, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (std::size_t i = 0; i + 2 < settings.palette_rgb.size(); i += 3) {
    palette.push_back(
        {settings.palette_rgb[i], settings.palette_rgb[i + 1], settings.palette_rgb[i + 2]});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (settings.fast) {
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels.data() + row_bytes * y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

util::Result<Bytes, std::string> encode_png_rgb(int width, int height,
                                                std::span<const uint8_t> rgb) {
  return encode(width, height, 8, PNG_COLOR_TYPE_RGB, 3 * static_cast<std::size_t>(width), rgb);
}

util::Result<Bytes, std::string> encode_png_indexed(int width, int height, int bit_depth,
                                                    std::span<const uint8_t> palette_rgb,
                                                    std::span<const uint8_t> indices) {
  const bool depth_ok = bit_depth == 1 || bit_depth == 2 || bit_depth == 4;
  if (!depth_ok || palette_rgb.empty() || palette_rgb.size() % 3 != 0 ||
      palette_rgb.size() / 3 > (std::size_t{1} << bit_depth))
    return util::fail(std::string("PNG: bad palette"));
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * bit_depth + 7) / 8;
  return encode(width, height, bit_depth, PNG_COLOR_TYPE_PALETTE, row_bytes, indices,
                {palette_rgb, true});
}

util::Result<RgbImage, std::string> decode_png_rgb(std::span<const uint8_t> png_bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png_bytes.data(), png_bytes.size()))
    return util::fail(std::string("PNG: not a PNG file"));
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return util::fail(std::string("PNG: decoding failed"));
  }
  return out;
}

}  // namespace format::libpng

// The module's entry point, the only symbol it exports.
extern "C" __attribute__((visibility("default"))) const format::PngCodec* luxo_png_codec_v2(
    std::uint64_t layout) {
  static constexpr format::PngCodec codec{
      format::libpng::encode_png_rgb,
      format::libpng::encode_png_indexed,
      format::libpng::decode_png_rgb,
  };
  return layout == format::k_png_module_layout ? &codec : nullptr;
}
