// The engine's side of the terminal display: opens the terminal module
// (engine/platform/backend_module.h) the first time the terminal display is
// wanted and starts the backend through it.
#include <string>

#include "engine/backends/terminal/terminal_display.h"
#include "engine/backends/terminal/terminal_module.h"
#include "engine/platform/backend_module.h"

namespace platform::terminal {

BackendResult make_backend(const Options& options) {
  static const host::ModuleTable<luxo_display_module> module =
      open_display_module(LUXO_TERMINAL_MODULE, k_module_entry, "a terminal module", false);
  return start_module_backend(module.table, module.failure, "terminal", options);
}

}  // namespace platform::terminal
