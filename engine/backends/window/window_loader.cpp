// The engine's side of the window display: opens the window module
// (engine/host/program_module.h) the first time a window is wanted and calls
// into it. It sees no SDL header and links no SDL, so a program that never
// shows a window (batch runs, headless, the terminal) never loads SDL, nor
// the dozens of libraries SDL brings with it.
#include <cstdlib>
#include <string>

#include "engine/backends/window/window_display.h"
#include "engine/backends/window/window_module.h"
#include "engine/host/program_module.h"
#include "engine/platform/backend_module.h"

namespace platform::sdl {
namespace {

struct Module {
  const luxo_display_module* table = nullptr;
  std::string failure;  // why there is no module, when there is none
};

Module open_module() {
  Module module;
  const host::ProgramModule file = host::ProgramModule::open(LUXO_WINDOW_MODULE);
  if (!file.loaded()) {
    module.failure = file.failure();
    return module;
  }
  const auto entry = reinterpret_cast<luxo_display_module_entry>(file.symbol(k_module_entry));
  if (!entry) {
    module.failure = std::string(LUXO_WINDOW_MODULE) + " is not a window module of this program";
    return module;
  }
  module.table = checked_module(entry, &module.failure);
  if (module.table && !module.table->present) {
    module.table = nullptr;
    module.failure = std::string(LUXO_WINDOW_MODULE) + " is not a window module of this program";
  }
  return module;
}

const Module& window_module() {
  static const Module module = open_module();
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
  const Module& module = window_module();
  return module.table && module.table->present() != 0;
}

BackendResult make_backend(const Options& options) {
  const Module& module = window_module();
  return start_module_backend(module.table, module.failure, "window", options);
}

}  // namespace platform::sdl
