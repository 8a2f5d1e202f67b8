// Picks and starts the backend that --display asks for.
#pragma once

#include <memory>
#include <string>

#include "engine/backends/headless/headless_backend.h"
#include "engine/backends/terminal/terminal_display.h"
#include "engine/backends/window/window_display.h"
#include "engine/platform/backend.h"
#include "engine/platform/options.h"
#ifdef __EMSCRIPTEN__
#include "engine/backends/web/web_display.h"
#endif

namespace platform {

// The automatic choice: a window when a graphical display is there, else a
// terminal when stdin and stdout are terminals, else headless.
DisplayKind choose_display(DisplayKind requested);

// A backend that cannot start gives a one-line reason.
BackendResult make_backend(DisplayKind kind, const Options& options);

}  // namespace platform
