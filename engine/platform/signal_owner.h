// The owner of the ending signals (engine/host/fatal_signals.h) across the
// boundary to the display modules. A module carries its own copy of the
// engine code, and so of the owner: its actions must reach the program's
// list, which the program hands it through the module's table.
#pragma once

#include "engine/platform/display_module.h"

namespace platform {

// The program's owner as a C table, to hand to a module.
const luxo_signal_owner* program_signal_owner();

// In a module: takes the program's owner, which signal_owner() then gives.
void connect_signal_owner(const luxo_signal_owner* owner);

// The owner that code adding actions reaches: the one connected, in a
// module; the program's own, in code linked into the program.
const luxo_signal_owner& signal_owner();

}  // namespace platform
