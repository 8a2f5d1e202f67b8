// The engine's side of the terminal display: opens the terminal module
// (engine/host/program_module.h) the first time the terminal display is
// wanted and starts the backend through it.
#include <string>

#include "engine/backends/terminal/terminal_display.h"
#include "engine/backends/terminal/terminal_module.h"
#include "engine/host/program_module.h"

namespace platform::terminal {
namespace {

struct Module {
  MakeBackendEntry make_backend = nullptr;
  std::string failure;  // why there is no module, when there is none
};

Module open_module() {
  Module module;
  const host::ProgramModule file = host::ProgramModule::open(LUXO_TERMINAL_MODULE);
  if (!file.loaded()) {
    module.failure = file.failure();
    return module;
  }
  module.make_backend = reinterpret_cast<MakeBackendEntry>(file.symbol(k_make_backend_entry));
  if (!module.make_backend)
    module.failure =
        std::string(LUXO_TERMINAL_MODULE) + " is not a terminal module of this program";
  return module;
}

}  // namespace

BackendResult make_backend(const Options& options) {
  static const Module module = open_module();
  return start_module_backend(module.make_backend, module.failure, "terminal", options);
}

}  // namespace platform::terminal
