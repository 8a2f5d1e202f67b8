// The parts of a DOS path: an optional drive ("C:"), a leading backslash
// for a path from the root, and the components between backslashes (a
// forward slash counts as a backslash, as it does for DOS's file calls).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/dos.h"

namespace dos {

struct DosPath {
  std::optional<int> drive;  // 0 for A:
  bool absolute = false;
  // Directory components, not yet checked; the last component is in leaf.
  std::vector<std::string> dirs;
  // The last component: a file name or pattern, or empty when the path
  // ends with a backslash or names only a drive.
  std::string leaf;
};

// Fails with invalid_drive for a drive that is not a letter and with
// path_not_found for an empty component ("A\\B").
Result<DosPath> split_path(std::string_view path);

// Applies components to a directory (a list of DOS names from the root):
// "." stays, ".." goes up and fails with path_not_found at the root, any
// other component must be a valid name (invalid_name otherwise) and is
// added in its 8.3 form.
Result<void> walk(std::vector<std::string>& directory, const std::vector<std::string>& components);

}  // namespace dos
