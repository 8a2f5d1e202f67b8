// The terminal backend is a loadable module of its own, the only part of
// the programs that links curses: batch, headless and window runs never
// load the curses and terminfo libraries. The engine opens it when the
// terminal display is wanted and reaches it through the C entry point
// declared here, which returns the module's table of C functions
// (engine/platform/display_module.h).
#pragma once

#include "engine/platform/display_module.h"

namespace platform::terminal {

// The name under which the loader looks the entry point up.
inline constexpr char k_module_entry[] = "luxo_terminal_display_module";

}  // namespace platform::terminal

extern "C" {

const luxo_display_module* luxo_terminal_display_module(void);

}  // extern "C"
