#include "engine/backends/backend_factory.h"

#include "engine/host/host_files.h"

namespace platform {

DisplayKind choose_display(DisplayKind requested) {
  if (requested != DisplayKind::automatic) return requested;
#ifdef __EMSCRIPTEN__
  return DisplayKind::web;
#endif
  if (sdl::display_present()) return DisplayKind::window;
  if (host::is_interactive_terminal()) return DisplayKind::terminal;
  return DisplayKind::headless;
}

BackendResult make_backend(DisplayKind kind, const Options& options) {
  switch (kind) {
    case DisplayKind::headless:
      return make_headless_backend();
    case DisplayKind::window:
      return sdl::make_backend(options);
    case DisplayKind::terminal:
      return terminal::make_backend(options);
    case DisplayKind::web:
#ifdef __EMSCRIPTEN__
      return web::make_backend(options);
#else
      return util::fail(std::string("the web display is only in the browser build"));
#endif
    case DisplayKind::automatic:
      break;
  }
#ifdef __EMSCRIPTEN__
  return web::make_backend(options);
#endif
  // The automatic choice falls back to the next display that starts.
  if (sdl::display_present()) {
    if (auto window = sdl::make_backend(options)) return window;
  }
  // A person at a terminal that cannot show the screen is told why, rather
  // than getting a program that ends at once with nothing shown.
  if (host::is_interactive_terminal()) return terminal::make_backend(options);
  return make_headless_backend();
}

}  // namespace platform
