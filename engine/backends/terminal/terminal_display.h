// The terminal display as the backend factory starts it: through the
// terminal module (terminal_loader.cpp), or not at all in a build without
// curses (terminal_unavailable.cpp).
#pragma once

#include "engine/platform/backend.h"
#include "engine/platform/options.h"

namespace platform::terminal {

// Fails when stdin/stdout are no terminals or the module is missing.
BackendResult make_backend(const Options& options);

}  // namespace platform::terminal
