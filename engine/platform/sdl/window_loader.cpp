// The engine's side of the window display: finds the window module where
// the program's own files are (engine/host/install_paths.h), opens it the
// first time a window is wanted and calls into it. It sees no SDL header and
// links no SDL, so a program that never shows a window (batch runs,
// headless, the terminal) never loads SDL, nor the dozens of libraries SDL
// brings with it.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/host/install_paths.h"
#include "engine/platform/backend_factory.h"
#include "engine/platform/sdl/window_module.h"

namespace platform::sdl {
namespace {

struct Module {
  void* handle = nullptr;
  decltype(&luxo_window_make_backend_v2) make_backend = nullptr;
  decltype(&luxo_window_display_present_v2) display_present = nullptr;
  std::string failure;  // why there is no module, when there is none
};

std::optional<std::filesystem::path> find_module(std::string& failure) {
  const std::vector<std::string> folders = host::window_module_folders();
  if (folders.empty()) {
    failure = "cannot tell which folder the program is in";
    return std::nullopt;
  }
  std::string looked;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::filesystem::path path = std::filesystem::path(folders[i]) / LUXO_WINDOW_MODULE;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
    looked += (i == 0 ? "" : " or ") + folders[i];
  }
  failure = std::string("no ") + LUXO_WINDOW_MODULE + " in " + looked;
  return std::nullopt;
}

Module open_module() {
  Module module;
  const auto path = find_module(module.failure);
  if (!path) return module;
  // All of it resolved now, so that a missing SDL library is a reason here
  // rather than a crash later; its symbols kept to itself. It is never
  // closed: the backend's code lives in it until the program ends.
  module.handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module.handle) {
    const char* error = dlerror();
    module.failure = error ? error : "cannot load " + path->string();
    return module;
  }
  module.make_backend =
      reinterpret_cast<decltype(module.make_backend)>(dlsym(module.handle, k_make_backend_entry));
  module.display_present = reinterpret_cast<decltype(module.display_present)>(
      dlsym(module.handle, k_display_present_entry));
  if (!module.make_backend || !module.display_present) {
    module.make_backend = nullptr;
    module.display_present = nullptr;
    module.failure = path->string() + " is not a window module of this program";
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
  return module.display_present && module.display_present();
}

BackendResult make_backend(const Options& options) {
  const Module& module = window_module();
  if (!module.make_backend)
    return util::fail("the window display cannot start (" + module.failure + ")");
  std::unique_ptr<Backend> backend;
  std::string failure;
  if (!module.make_backend(k_module_layout, &options, &backend, &failure))
    return util::fail(failure);
  return BackendResult(std::move(backend));
}

}  // namespace platform::sdl
