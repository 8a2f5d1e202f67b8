// The drive table: drives mounted from host folders, the current drive, a
// current directory per drive, and the way from a DOS path to a host path.
// Paths never reach above a drive's root: ".." there is a path that does
// not exist. Symbolic links inside a drive are followed as the host
// follows them.
#pragma once

#include <array>
#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/dos.h"
#include "engine/dos/dos_path.h"
#include "engine/dos/short_names.h"

namespace dos {

inline constexpr int k_drive_count = 26;
// The current directory, without drive and leading backslash, fits DOS's
// 64-byte buffer with its ending zero byte.
inline constexpr std::size_t k_max_directory_chars = 63;

// A DOS path taken apart down to the folder that holds its last component.
struct Location {
  int drive = 0;
  std::vector<std::string> dir;  // DOS names from the root
  std::string host_dir;          // the host folder of dir
  std::string leaf;              // the last component as written
};

// A file named by a DOS path: its folder, its 8.3 name, and the host entry
// when one of that name exists.
struct FileSpot {
  std::string host_dir;
  std::string dos_name;
  std::optional<DirEntry> entry;
  bool read_only = false;  // on a read-only drive
  std::string host_path() const { return host_dir + "/" + (entry ? entry->host_name : dos_name); }
};

class DriveTable {
 public:
  explicit DriveTable(const std::vector<dos::Mount>& mounts);

  // Adds the drive of a mount whose letter no drive has; false otherwise.
  bool add(const dos::Mount& mount);

  int current_drive() const { return current_; }
  bool exists(int drive) const;
  bool read_only(int drive) const { return exists(drive) && drives_[drive]->read_only; }
  void select(int drive);
  Result<std::string> current_directory(int drive) const;
  Result<void> change_directory(std::string_view path);

  // The drive a path names, or the current one.
  Result<int> drive_of(const DosPath& path) const;
  Result<Location> locate(std::string_view path);
  // A path that must end in a file name (not a folder, not a pattern).
  Result<FileSpot> locate_file(std::string_view path);

  // The host folder of a directory given as DOS names from the root;
  // path_not_found when a part is missing, is a file or cannot be read.
  Result<std::string> host_folder(int drive, const std::vector<std::string>& dir);
  std::optional<std::vector<DirEntry>> entries(const std::string& host_dir) {
    return names_.entries(host_dir);
  }
  std::optional<DirEntry> find_entry(const std::string& host_dir, std::string_view dos_name) {
    return names_.find(host_dir, dos_name);
  }
  // The DOS path ("D:\PICS\SUMMER~1.MAC") of a host file or folder on the
  // drive whose folder holds it most closely; nothing when no drive holds it
  // or a part of it has no DOS name (a hidden name).
  std::optional<std::string> dos_path_of(const std::string& host_path);
  std::string root(int drive) const {
    assert(exists(drive));
    return drives_[drive]->root;
  }

 private:
  struct Drive {
    std::string root;
    std::vector<std::string> cwd;
    bool read_only = false;
  };

  std::array<std::optional<Drive>, k_drive_count> drives_;
  int current_ = 2;
  ShortNameCache names_;
};

}  // namespace dos
