// A contact sheet: the thumbnails of many pictures in a grid, each with its
// name under it in the PC's 8 x 8 font, as one grey image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/export/thumbnail.h"
#include "engine/util/result.h"

namespace picture_export {

inline constexpr int k_sheet_thumbnail_size = 128;
inline constexpr int k_sheet_columns = 6;

struct SheetEntry {
  std::string name;  // shown under the thumbnail, cut to the cell's width
  GreyImage thumbnail;
};

// The thumbnail a sheet shows of a picture file.
GreyImage sheet_thumbnail(std::span<const uint8_t> file_bytes);

// The sheet of the entries, in rows of up to k_sheet_columns, on white, as
// an 8-bit grey PNG; fails for no entries.
util::Result<std::vector<uint8_t>, std::string> contact_sheet_png(
    const std::vector<SheetEntry>& entries);

}  // namespace picture_export
