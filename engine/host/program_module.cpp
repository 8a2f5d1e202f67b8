#include "engine/host/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/host/install_paths.h"

namespace host {
namespace {

std::optional<std::filesystem::path> find_module(const std::string& file_name,
                                                 std::string& failure) {
  const std::vector<std::string> folders = module_folders();
  if (folders.empty()) {
    failure = "cannot tell which folder the program is in";
    return std::nullopt;
  }
  std::string looked;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::filesystem::path path = std::filesystem::path(folders[i]) / file_name;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
    looked += (i == 0 ? "" : " or ") + folders[i];
  }
  failure = "no " + file_name + " in " + looked;
  return std::nullopt;
}

}  // namespace

ProgramModule ProgramModule::open(const std::string& file_name) {
  ProgramModule module;
  const auto path = find_module(file_name, module.failure_);
  if (!path) return module;
  // RTLD_NOW: a library the module needs and the system lacks is a reason
  // here rather than a crash later. RTLD_LOCAL: its symbols never stand in
  // for the program's.
  module.handle_ = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module.handle_) {
    const char* error = dlerror();
    module.failure_ = error ? error : "cannot load " + path->string();
  }
  return module;
}

void* ProgramModule::symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace host
