// The browser display, in the Emscripten build only: the page's canvas,
// keys and speaker.
#pragma once

#include "engine/platform/backend.h"
#include "engine/platform/options.h"

namespace platform::web {

BackendResult make_backend(const Options& options);

}  // namespace platform::web
