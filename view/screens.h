// The three screens of the viewing screens, and the fixed message rows of
// the text screen.
#pragma once

#include <string_view>

#include "engine/platform/video.h"

namespace viewer {

inline constexpr int k_four_colour_background = 8;  // dark grey
inline constexpr int k_four_colour_palette = 1;     // cyan, magenta, white

// 80 x 25 colour text, cleared.
void set_text_screen(platform::Video& video);
// 640 x 200 two-colour graphics, cleared.
void set_two_colour_screen(platform::Video& video);
// 320 x 200 four-colour graphics with background 8 and palette 1, cleared.
void set_four_colour_screen(platform::Video& video);

// Clears a row with 79 spaces from column 1 and leaves the cursor there.
void clear_row(platform::Video& video, int row);
// Clears a row and writes the text at its column 1, without a line break.
void write_message_row(platform::Video& video, int row, std::string_view text);

}  // namespace viewer
