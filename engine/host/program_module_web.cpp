// The browser build links everything into the page and has no modules.
#include "engine/host/program_module.h"

namespace host {

ProgramModule ProgramModule::open(const std::string& file_name) {
  ProgramModule module;
  module.failure_ = file_name + " is not part of the browser build";
  return module;
}

void* ProgramModule::symbol(const char*) const {
  return nullptr;
}

}  // namespace host
