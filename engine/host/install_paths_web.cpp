// Where the programs' own files lie in the browser: the page puts the help
// file and the samples into the in-memory file system at a fixed folder
// before the program starts. There are no modules.
#include <sys/stat.h>

#include "engine/host/install_paths.h"

namespace host {
namespace {

constexpr const char* k_web_data_folder = "/z";

}  // namespace

std::vector<std::string> module_folders() {
  return {};
}

std::optional<std::string> program_data_folder() {
  struct stat info {};
  if (stat(k_web_data_folder, &info) == 0 && S_ISDIR(info.st_mode)) return k_web_data_folder;
  return std::nullopt;
}

}  // namespace host
