// The window backend is a loadable module of its own, the only part of the
// programs that links SDL. The engine opens it when a window is wanted and
// reaches it through the C entry point declared here, which returns the
// module's table of C functions (engine/platform/display_module.h); this
// header sees no SDL, so the engine never does.
#pragma once

#include "engine/platform/display_module.h"

namespace platform::sdl {

// The name under which the loader looks the entry point up.
inline constexpr char k_module_entry[] = "luxo_window_display_module";

}  // namespace platform::sdl

extern "C" {

const luxo_display_module* luxo_window_display_module(void);

}  // extern "C"
