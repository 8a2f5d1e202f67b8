// PNG encoding and decoding is a loadable module of its own, the only part
// of the programs that links libpng and zlib, so that runs that write no
// PNG through libpng (PBM exports, conversions to .MAC, display runs without
// snapshots) never load them. The functions of png_writer.h open the module
// the first time one is called and reach it through the table declared
// here; the grey pictures need no module (png_grey.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/format/png_writer.h"

namespace format {

struct PngCodec {
  decltype(&encode_png_rgb) encode_rgb;
  decltype(&encode_png_indexed) encode_indexed;
  decltype(&decode_png_rgb) decode_rgb;
  decltype(&start_png_gray8) start_gray8;
};

// Program and module hand each other vectors, strings and results, so both
// must come from the same build; a module whose types have other sizes is
// refused instead of misread.
inline constexpr std::uint64_t k_png_module_layout =
    (std::uint64_t{sizeof(PngCodec)} << 48) ^ (std::uint64_t{sizeof(Image)} << 32) ^
    (std::uint64_t{sizeof(util::Result<std::vector<uint8_t>, std::string>)} << 16) ^
    std::uint64_t{sizeof(std::string)};

// The name under which the loader looks the entry point up. The number
// changes whenever the table's meaning does.
inline constexpr char k_png_codec_entry[] = "luxo_png_codec_v2";

}  // namespace format

// The codec's table, or nullptr when `layout` is not the module's own
// k_png_module_layout.
extern "C" const format::PngCodec* luxo_png_codec_v2(std::uint64_t layout);
