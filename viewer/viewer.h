// The viewer's main flow: banner, adapter test, then the cycle of file
// selection, loading and viewing until the user leaves.
#pragma once

#include "viewer/state.h"

namespace viewer {

// Runs the viewer until the end of the program is requested (its own end,
// the display closed, the key script used up), then returns.
void run_viewer(State& state);

}  // namespace viewer
