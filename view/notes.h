// The short notes that the viewing loop puts up while the engine works on
// a slow command. The engine's redraw takes them away again.
#pragma once

#include <string_view>

#include "engine/platform/video.h"

namespace viewer {

struct Note {
  std::string_view text;
  int width;               // of the blank box, in character cells
  int two_colour_column;   // box column on the 80-column screen
  int four_colour_column;  // box column on the 40-column screen
};

inline constexpr Note k_landscape_note{"- Creating Separate Landscape View -", 40, 20, 1};
inline constexpr Note k_invert_note{"- Inverting -", 17, 33, 12};
inline constexpr Note k_reflect_note{"- Reflecting -", 18, 33, 12};
inline constexpr Note k_smooth_note{"- Smoothing -", 18, 33, 12};

inline constexpr int k_note_text_row = 13;

// Blanks rows 12 to 14 over the box width and writes the text on row 13,
// two columns into the box, on the current graphics screen.
void show_note(platform::Video& video, const Note& note);

}  // namespace viewer
