/*
 * Checks a path name by name, from the drive to the last backslash, and stops at the first name
 * that is too long.
 */
#include "viewer/dos_names.h"

namespace viewer {
namespace {

bool name_fits(std::string_view name) {
  if (name == "." || name == "..") return true;
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= k_name_chars;
  // README.TEXT is refused: its dot is at 6, and 11 - 6 - 1 leaves 4 characters of extension.
  return dot <= k_name_chars && name.size() - dot - 1 <= k_extension_chars;
}

}  // namespace

bool names_fit(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  while (true) {
    const std::size_t slash = path.find('\\');
    if (!name_fits(path.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace viewer
