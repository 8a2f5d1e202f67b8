// Taking a picture out to modern tools: a picture file is loaded through
// the display engine, exactly as the programs show it, and its 576 x 720
// portrait bitmap is encoded as a PBM (P4) or a 1-bit grayscale PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/util/result.h"

namespace picture_export {

enum class PictureFormat { pbm, png };

// The format an output name asks for: ".pbm" or ".png" at its end, in any
// case; nothing for other names.
std::optional<PictureFormat> picture_format_for(std::string_view path);

inline constexpr int k_picture_width = 576;
inline constexpr int k_picture_height = 720;

// The file's first bytes as a program reads them into the file buffer (up
// to 65,536; at most 65,534 are counted as the file's length).
inline constexpr std::size_t k_picture_read_bytes = 65536;
inline constexpr std::size_t k_picture_counted_bytes = 65534;

// The portrait bitmap (720 rows of 72 bytes, 1 = lit) that the engine
// unpacks from a picture file's bytes.
std::vector<uint8_t> unpack_picture_file(std::span<const uint8_t> file_bytes);

// Unpacks the file and encodes the picture in the format.
util::Result<std::vector<uint8_t>, std::string> export_picture(std::span<const uint8_t> file_bytes,
                                                               PictureFormat format);

}  // namespace picture_export
