// The PNG functions of the programs: each opens the PNG module (png_module.h)
// the first time it is needed and calls into it, but for the grey pictures,
// which are written here (png_grey.h). Without the module, every
// call fails with the reason, like any other PNG failure.
#include <string>

#include "engine/format/png_grey.h"
#include "engine/format/png_module.h"
#include "engine/host/program_module.h"

namespace format {
namespace {

struct Module {
  const PngCodec* codec = nullptr;
  std::string failure;  // why there is no codec, when there is none
};

Module open_module() {
  Module module;
  const host::ProgramModule file = host::ProgramModule::open(LUXO_PNG_MODULE);
  if (!file.loaded()) {
    module.failure = "PNG files cannot be made (" + file.failure() + ")";
    return module;
  }
  const auto entry = reinterpret_cast<decltype(&luxo_png_codec_v2)>(file.symbol(k_png_codec_entry));
  module.codec = entry ? entry(k_png_module_layout) : nullptr;
  if (!module.codec)
    module.failure = std::string("PNG files cannot be made (") + LUXO_PNG_MODULE +
                     " is not a PNG module of this program)";
  return module;
}

const Module& png_module() {
  static const Module module = open_module();
  return module;
}

}  // namespace

util::Result<std::vector<uint8_t>, std::string> encode_png_rgb(int width, int height,
                                                               std::span<const uint8_t> rgb) {
  const Module& module = png_module();
  if (!module.codec) return util::fail(module.failure);
  return module.codec->encode_rgb(width, height, rgb);
}

util::Result<std::vector<uint8_t>, std::string> encode_png_gray1(int width, int height,
                                                                 std::span<const uint8_t> bits) {
  return encode_png_grey(width, height, 1, bits);
}

util::Result<std::vector<uint8_t>, std::string> encode_png_gray8(int width, int height,
                                                                 std::span<const uint8_t> grey) {
  return encode_png_grey(width, height, 8, grey);
}

util::Result<std::vector<uint8_t>, std::string> encode_png_indexed(
    int width, int height, int bit_depth, std::span<const uint8_t> palette_rgb,
    std::span<const uint8_t> indices) {
  const Module& module = png_module();
  if (!module.codec) return util::fail(module.failure);
  return module.codec->encode_indexed(width, height, bit_depth, palette_rgb, indices);
}

util::Result<std::unique_ptr<PngRowWriter>, std::string> start_png_gray8(int width, int height,
                                                                         PngSink sink) {
  const Module& module = png_module();
  if (!module.codec) return util::fail(module.failure);
  return module.codec->start_gray8(width, height, std::move(sink));
}

util::Result<RgbImage, std::string> decode_png_rgb(std::span<const uint8_t> png) {
  const Module& module = png_module();
  if (!module.codec) return util::fail(module.failure);
  return module.codec->decode_rgb(png);
}

}  // namespace format
