// The window display as the backend factory starts it: through the window
// module (window_loader.cpp), or not at all in a build without SDL2
// (sdl_stub.cpp).
#pragma once

#include "engine/platform/backend.h"
#include "engine/platform/options.h"

namespace platform::sdl {

// Fails when SDL2, the module or a display is missing.
BackendResult make_backend(const Options& options);
bool display_present();

}  // namespace platform::sdl
