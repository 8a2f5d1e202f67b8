// Picks and starts the backend that --display asks for.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/backend.h"
#include "engine/platform/options.h"
#include "engine/util/result.h"

namespace platform {

using BackendResult = util::Result<std::unique_ptr<Backend>, std::string>;

std::unique_ptr<Backend> make_headless_backend();

// The automatic choice: a window when a graphical display is there, else a
// terminal when stdin and stdout are terminals, else headless.
DisplayKind choose_display(DisplayKind requested);

// A backend that cannot start gives a one-line reason.
BackendResult make_backend(DisplayKind kind, const Options& options);

namespace sdl {
// Defined by the window backend; fails when SDL2 or a display is missing.
BackendResult make_backend(const Options& options);
bool display_present();
}  // namespace sdl

namespace terminal {
// Defined by the terminal backend; fails when stdin/stdout are no terminals.
BackendResult make_backend(const Options& options);
}  // namespace terminal

#ifdef __EMSCRIPTEN__
namespace web {
// Defined by the browser backend: the page's canvas, keys and speaker.
BackendResult make_backend(const Options& options);
}  // namespace web
#endif

}  // namespace platform
