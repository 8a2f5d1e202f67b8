// The viewer's main flow: banner, adapter test, then the cycle of file
// selection, loading and viewing until the user leaves.
#pragma once

#include "viewer/state.h"

namespace viewer {

// Runs the viewer to its end; never returns.
[[noreturn]] void run_viewer(State& state);

}  // namespace viewer
