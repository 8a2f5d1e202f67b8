// The engine's side of the window display: opens the window module
// (engine/platform/backend_module.h) the first time a window is wanted and calls
// into it. It sees no SDL header and links no SDL, so a program that never
// shows a window (batch runs, headless, the terminal) never loads SDL, nor
// the dozens of libraries SDL brings with it.
#include <cstdlib>
#include <string>

#include "engine/backends/window/window_display.h"
#include "engine/backends/window/window_module.h"
#include "engine/platform/backend_module.h"

namespace platform::sdl {
namespace {

const host::ModuleTable<luxo_display_module>& window_module() {
  static const host::ModuleTable<luxo_display_module> module =
      open_display_module(LUXO_WINDOW_MODULE, k_module_entry, "a window module", true);
  return module;
}

// Whether the environment names a display at all; with none, SDL would find
// none either, so the module is not even opened.
bool display_named() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

bool display_present() {
  if (!display_named()) return false;
  const auto& module = window_module();
  return module.table && module.table->present() != 0;
}

BackendResult make_backend(const Options& options) {
  const auto& module = window_module();
  return start_module_backend(module.table, module.failure, "window", options);
}

}  // namespace platform::sdl
