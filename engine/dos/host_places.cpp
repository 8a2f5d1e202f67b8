/*
 * Works out which host folders the mounted drives already reach and gives the others a drive
 * letter. Paths are made absolute before they are compared as text. Each folder is checked against
 * the growing list, so a new drive also serves later folders beneath it.
 */
#include "engine/dos/host_places.h"

#include <algorithm>

#include "engine/host/host_io.h"

namespace dos {

namespace {

// A matching prefix is not enough: /pics must not hold /pics2, where index 5 is 2 and not a slash.
// The root / ends in its own slash, so it is handled first.
bool inside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

}  // namespace

bool held_by_a_drive(const std::vector<Mount>& mounts, const std::string& host_folder) {
  const std::string absolute = host::absolute(host_folder);
  return std::any_of(mounts.begin(), mounts.end(), [&](const Mount& mount) {
    return inside(absolute, host::absolute(mount.host_path));
  });
}

std::vector<Mount> mounts_covering(const std::vector<Mount>& mounts,
                                   const std::vector<std::string>& host_folders) {
  std::vector<Mount> result = mounts;
  if (result.empty()) result.push_back({'C', "."});
  for (const std::string& folder : host_folders) {
    if (held_by_a_drive(result, folder)) continue;
    const std::string absolute = host::absolute(folder);
    // Starts at D, leaving C alone even when no mount uses it. With D to Z taken, the folder gets
    // no drive.
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
      const bool taken = std::any_of(result.begin(), result.end(),
                                     [&](const Mount& mount) { return mount.letter == letter; });
      if (taken) continue;
      result.push_back({letter, absolute});
      break;
    }
  }
  return result;
}

std::string host_folder_of(const std::string& host_path) {
  const std::size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Cutting /a.mac at index 0 would leave an empty string.
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

}  // namespace dos
