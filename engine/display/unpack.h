// Finding the packed data of a picture file in the file buffer and
// unpacking its PackBits runs into the portrait bitmap. All positions are
// 16-bit offsets into the file buffer that wrap from 65,535 to 0, so no
// file contents can make the unpacker read outside the buffer.
#pragma once

#include <cstdint>

#include "engine/display/engine.h"

namespace engine {

// The offset at which the packed data ends, from file_length and bytes 0,
// 1, 85 and 86 of the file. The header's data fork length is trusted only
// when the fork ends beyond offset 1,024, inside the file, and less than
// 256 bytes before the file's end.
uint16_t find_data_bounds(const Buffer& file_buffer, uint16_t file_length);

// Unpacks the runs from offset 512 (no header) or 640 (bytes 0 and 1 not
// both 0) up to data_end (at most file_length) into portrait_bitmap,
// storing each byte inverted (1 = lit). The bytes a run needs at
// file_length and beyond, which the file does not hold, are black ink, and
// rows the data does not reach are dark, so everything missing is dark;
// data past the 720th row is ignored. Sets the portrait sizes in the active
// view and unpack_state.
void unpack_picture(const Buffer& file_buffer, uint16_t data_end, uint16_t file_length,
                    Buffer& bitmap_buffer);

}  // namespace engine
