// The interactive preview and conversion: the measuring pass, the
// information screen in the message area (what was found, the capacities,
// what is about to happen), a wait for RETURN during which F5 to F7 still
// change the options, then the drawing pass.
#pragma once

#include <string>
#include <vector>

#include "converter/state.h"

namespace converter {

enum class PictureEnd {
  complete,  // drawn; in a conversion assembled in file_buffer
  stopped,   // F9 or F10; nothing is to be saved
  failed,    // nothing to read: pending_message says why
};

// The lines of the information screen for the measured picture and OPTN.
std::vector<std::string> info_lines(const State& st);

// Shows the information screen; the cursor ends below its last line.
void show_info_screen(State& st);

// Preview or conversion (by OPTN) of input_path.
PictureEnd process_picture(State& st);

}  // namespace converter
