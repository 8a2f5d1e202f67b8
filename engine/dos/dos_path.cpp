/*
 * Takes a DOS path apart and applies its directory components to a directory. split_path works on
 * the text alone and leaves the components unchecked; walk later checks them as names while it
 * moves through the list. Neither asks the host whether a folder exists.
 */
#include "engine/dos/dos_path.h"

#include "engine/dos/dos_name.h"

namespace dos {
namespace {

bool is_separator(char ch) {
  return ch == '\\' || ch == '/';
}

}  // namespace

Result<DosPath> split_path(std::string_view path) {
  DosPath out;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return util::fail(Error::invalid_drive);
    out.drive = letter - 'A';
    path.remove_prefix(2);
  }
  if (!path.empty() && is_separator(path[0])) {
    out.absolute = true;
    path.remove_prefix(1);
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Runs one step past the end so that the last component is stored too. parts therefore has at
  // least one element, and "C:" gives an empty leaf.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    parts.emplace_back(path.substr(start, i - start));
    start = i + 1;
  }
  out.leaf = std::move(parts.back());
  parts.pop_back();
  for (const std::string& part : parts) {
    if (part.empty()) return util::fail(Error::path_not_found);
  }
  out.dirs = std::move(parts);
  return out;
}

// Works in place, so after a failure the steps already taken remain; pass a copy where the old
// value matters.
Result<void> walk(std::vector<std::string>& directory, const std::vector<std::string>& components) {
  for (const std::string& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      if (directory.empty()) return util::fail(Error::path_not_found);
      directory.pop_back();
      continue;
    }
    auto name = parse_name(component, Wildcards::refuse);
    if (!name) return util::fail(name.error());
    directory.push_back(name->text());
  }
  return {};
}

}  // namespace dos
