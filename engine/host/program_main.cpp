#include "engine/host/program_main.h"

#include <new>

#include "engine/host/host_files.h"

namespace host {

int run_program(const std::string& name, int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::bad_alloc&) {
    print_error(name + ": out of memory");
    return 1;
  }
}

}  // namespace host
