// The preview and conversion passes over a printer-art file: the measuring
// pass, which finds how many lines and columns the picture has, and the
// drawing pass, which places the picture and draws it line by line, either
// centred on the two-colour screen (OPTN preview) or through the pixel
// processing area into the picture writer (OPTN conversion). Between the
// two the shell shows what was found and lets the options still change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "converter/art_stream.h"
#include "converter/conversion_state.h"
#include "engine/util/result.h"

namespace converter {

// Text lines and columns that fit the 640 x 200 screen in each sizing.
inline constexpr int k_screen_lines_normal = 66;
inline constexpr int k_screen_columns_normal = 160;
inline constexpr int k_screen_lines_squeezed = 99;
inline constexpr int k_screen_columns_squeezed = 213;
// Text lines of a converted picture of 720 rows.
inline constexpr int k_picture_lines_normal = 120;
inline constexpr int k_picture_lines_squeezed = 180;

enum class PassEnd { complete, stopped };

// The measuring pass: sets picture_lines (segments ending with a line feed)
// and picture_columns (the longest segment, tabs expanded). Returns stopped
// as soon as a segment has been read with stop_request set.
util::Result<PassEnd, InputError> measure_picture(ConversionState& st);

// Sets top_normal / top_squeezed and both left margins from the measured
// size, for a preview or a conversion (OPTN).
void place_picture(ConversionState& st);

// The drawing pass: places the picture, fills the two-colour screen white
// and draws every line; in a conversion the picture writer assembles the
// picture of 720 rows in file_buffer. Returns stopped when stop_request was
// set meanwhile (a stopped conversion is not to be saved).
util::Result<PassEnd, InputError> draw_picture(ConversionState& st);

// Converts printer-art bytes (OPTN conversion) with the state's sizing and contrast; the
// picture is then in file_buffer (picture_bytes). `name` goes into the
// header.
util::Result<void, InputError> convert_bytes(ConversionState& st, host::Bytes bytes,
                                             const std::string& name);
// The same for a host file, read in pieces in each pass.
util::Result<void, InputError> convert_file(ConversionState& st,
                                            std::shared_ptr<const host::FileReader> file,
                                            const std::string& name);

}  // namespace converter
