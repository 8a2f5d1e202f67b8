// A contact sheet: the thumbnails of many pictures in a grid, each with its
// name under it in the PC's 8 x 8 font, as one grey image, made and written
// a band of rows at a time so that its memory does not grow with the
// number of pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/export/thumbnail.h"
#include "engine/format/png_writer.h"
#include "engine/util/result.h"

namespace picture_export {

inline constexpr int k_sheet_thumbnail_size = 128;
inline constexpr int k_sheet_columns = 6;

struct SheetEntry {
  std::string name;         // shown under the thumbnail, cut to the cell's width
  format::Image thumbnail;  // empty: a blank cell (a picture that could not be read)
};

// The thumbnail a sheet shows of a picture file.
format::Image sheet_thumbnail(std::span<const uint8_t> file_bytes);

// The entries first to first + count - 1 of a sheet, in order.
using SheetEntries = std::function<std::vector<SheetEntry>(std::size_t first, std::size_t count)>;

// Writes the sheet of `count` entries (at least one), in rows of up to
// k_sheet_columns on white, as an 8-bit grey PNG into sink. The entries are
// asked for band_rows rows of the grid at a time, and only those are held.
util::Result<void, std::string> write_contact_sheet(std::size_t count, std::size_t band_rows,
                                                    const SheetEntries& entries,
                                                    const format::PngSink& sink);

}  // namespace picture_export
