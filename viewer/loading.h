// Loading the picture named on the file-selection screen.
#pragma once

#include "viewer/state.h"

namespace viewer {

enum class LoadResult { loaded, not_found };

// Tests that file_name can be opened, then reads it; a name that cannot be
// opened or read gives "File not found: " on row 3 of the file screen.
LoadResult check_and_load(State& state);

// Reads file_name again, for R in the viewing loop; false when it cannot
// be read any more (nothing is written on the screen then).
bool reload(State& state);

// Row 3 of the file-selection screen: "File not found: " and file_name.
void report_not_found(State& state);

}  // namespace viewer
