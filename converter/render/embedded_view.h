// The converter's view of a picture file: the viewer's viewing loop, help
// and decoy screens, run with the converter's keys, ended by F9 and F10, and
// without the image dump (Alt-D goes to the engine, which does not know it).
#pragma once

#include "converter/state.h"
#include "engine/display/engine.h"

namespace converter::render {

// Views view_path until ESC or RETURN, reading it again for each R (unless
// a stop was requested). The first picture that reaches the engine in a run
// builds its tables (view_count 0); every later load relies on them. The
// screen is left as the view ends.
void view_picture(State& st, engine::Buffer& file_buffer, engine::Buffer& bitmap_buffer);

}  // namespace converter::render
