#include "engine/host/install_paths.h"

#include <filesystem>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

// The running program's folder, from the kernel's link to its file (the
// current folder says nothing about where the program lies).
std::optional<fs::path> program_folder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

// Whether the program lies inside the build tree it was built in.
bool in_build_tree(const fs::path& folder) {
  std::error_code error;
  const fs::path build = fs::weakly_canonical(LUXO_BUILD_TREE, error);
  if (error) return false;
  const fs::path relative = folder.lexically_relative(build);
  return !relative.empty() && *relative.begin() != "..";
}

std::vector<std::string> folders(const char* installed_relative, const char* build_tree_folder) {
  const auto folder = program_folder();
  if (!folder) return {};
  std::vector<std::string> out{(*folder / installed_relative).lexically_normal().string()};
  if (in_build_tree(*folder))
    out.push_back(fs::path(build_tree_folder).lexically_normal().string());
  return out;
}

}  // namespace

std::vector<std::string> module_folders() {
  return folders(LUXO_MODULE_DIR_FROM_BIN, LUXO_BUILD_MODULE_DIR);
}

std::optional<std::string> program_data_folder() {
  for (const std::string& folder : folders(LUXO_DATA_DIR_FROM_BIN, LUXO_SOURCE_DATA_DIR)) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return folder;
  }
  return std::nullopt;
}

}  // namespace host
