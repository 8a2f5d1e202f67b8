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

host::ModuleTable<PngCodec> open_module() {
  auto module = host::open_module_table<PngCodec, decltype(&luxo_png_codec_v2)>(
      LUXO_PNG_MODULE, k_png_codec_entry, "a PNG module",
      [](auto entry, std::string&) { return entry(k_png_module_layout); });
  if (!module.table) module.failure = "PNG files cannot be made (" + module.failure + ")";
  return module;
}

const host::ModuleTable<PngCodec>& png_module() {
  static const host::ModuleTable<PngCodec> module = open_module();
  return module;
}

}  // namespace

util::Result<std::vector<uint8_t>, std::string> encode_png_rgb(int width, int height,
                                                               std::span<const uint8_t> rgb) {
  const auto& module = png_module();
  if (!module.table) return util::fail(module.failure);
  return module.table->encode_rgb(width, height, rgb);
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
  const auto& module = png_module();
  if (!module.table) return util::fail(module.failure);
  return module.table->encode_indexed(width, height, bit_depth, palette_rgb, indices);
}

util::Result<std::unique_ptr<PngRowWriter>, std::string> start_png_gray8(int width, int height,
                                                                         PngSink sink) {
  const auto& module = png_module();
  if (!module.table) return util::fail(module.failure);
  return module.table->start_gray8(width, height, std::move(sink));
}

util::Result<Image, std::string> decode_png_rgb(std::span<const uint8_t> png) {
  const auto& module = png_module();
  if (!module.table) return util::fail(module.failure);
  return module.table->decode_rgb(png);
}

}  // namespace format
