// Host files and folders given on a program's command line, as places on
// the DOS drives: the drives that hold them, and their DOS paths.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/dos/mount.h"

namespace dos {

// The mounts with a drive added for every host folder that no drive holds
// yet: the next free letter from D: (C: being the current folder when no
// drive was mounted, as the drive table does without mounts).
std::vector<Mount> mounts_covering(const std::vector<Mount>& mounts,
                                   const std::vector<std::string>& host_folders);

// Whether a drive of the mounts holds the host folder.
bool held_by_a_drive(const std::vector<Mount>& mounts, const std::string& host_folder);

// The folder that holds a host file ("." for a bare name).
std::string host_folder_of(const std::string& host_path);

}  // namespace dos
