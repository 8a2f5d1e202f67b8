// The engine's side of the terminal display: opens the terminal module
// (engine/host/program_module.h) the first time the terminal display is
// wanted and starts the backend through it.
#include <string>

#include "engine/backends/terminal/terminal_display.h"
#include "engine/backends/terminal/terminal_module.h"
#include "engine/host/program_module.h"
#include "engine/platform/backend_module.h"

namespace platform::terminal {
namespace {

struct Module {
  const luxo_display_module* table = nullptr;
  std::string failure;  // why there is no module, when there is none
};

Module open_module() {
  Module module;
  const host::ProgramModule file = host::ProgramModule::open(LUXO_TERMINAL_MODULE);
  if (!file.loaded()) {
    module.failure = file.failure();
    return module;
  }
  const auto entry = reinterpret_cast<luxo_display_module_entry>(file.symbol(k_module_entry));
  if (!entry) {
    module.failure =
        std::string(LUXO_TERMINAL_MODULE) + " is not a terminal module of this program";
    return module;
  }
  module.table = checked_module(entry, &module.failure);
  return module;
}

}  // namespace

BackendResult make_backend(const Options& options) {
  static const Module module = open_module();
  return start_module_backend(module.table, module.failure, "terminal", options);
}

}  // namespace platform::terminal
