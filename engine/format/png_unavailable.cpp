// The PNG functions of a build without libpng (the browser build): every
// call reports that PNG files cannot be made here.
#include "engine/format/png_writer.h"

namespace format {
namespace {

// Defines the same functions as png_loader.cpp, so a program links one or the other. Each ignores
// its arguments and returns a failed Result carrying this one text, so callers handle it like any
// other PNG error.
const char* const k_no_png = "PNG files are not available in this build";

}  // namespace

util::Result<std::vector<uint8_t>, std::string> encode_png_rgb(int, int, std::span<const uint8_t>) {
  return util::fail(std::string(k_no_png));
}

// The grey pictures fail here too, although their encoder in png_grey.cpp needs libdeflate and not
// libpng.
util::Result<std::vector<uint8_t>, std::string> encode_png_gray1(int, int,
                                                                 std::span<const uint8_t>) {
  return util::fail(std::string(k_no_png));
}

util::Result<std::vector<uint8_t>, std::string> encode_png_gray8(int, int,
                                                                 std::span<const uint8_t>) {
  return util::fail(std::string(k_no_png));
}

util::Result<std::vector<uint8_t>, std::string> encode_png_indexed(int, int, int,
                                                                   std::span<const uint8_t>,
                                                                   std::span<const uint8_t>) {
  return util::fail(std::string(k_no_png));
}

// Fails before any writer exists, so the sink is never called and there is nothing to finish.
util::Result<std::unique_ptr<PngRowWriter>, std::string> start_png_gray8(int, int, PngSink) {
  return util::fail(std::string(k_no_png));
}

util::Result<Image, std::string> decode_png_rgb(std::span<const uint8_t>) {
  return util::fail(std::string(k_no_png));
}

}  // namespace format
