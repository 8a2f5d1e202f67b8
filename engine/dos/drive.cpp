/*
 * Keeps the mounted drives and turns DOS paths into host folders and back. A path is split, its
 * drive chosen, its components walked from the root or from that drive's current directory, and
 * the resulting DOS names matched one by one to host entries through the shared name cache. locate
 * does this for the folder part, and locate_file adds the file name. Each drive has its own
 * current directory, which change_directory replaces only after the new one has passed every
 * check.
 */
#include "engine/dos/drive.h"

#include <algorithm>
#include <set>

#include "engine/dos/dos_name.h"
#include "engine/host/host_io.h"

namespace dos {
namespace {

constexpr int k_default_drive = 2;  // C:

// The root, an empty list, gives an empty string; other directories read like "PICS\OLD", with no
// leading backslash.
std::string join(const std::vector<std::string>& dir) {
  std::string out;
  for (const std::string& part : dir) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

std::string mount_text(const dos::Mount& mount) {
  return "--mount=" + std::string(1, mount.letter) + ":" + mount.host_path;
}

}  // namespace

// Stops at the first mount that fails and returns a message that quotes it as an option, such as
// "--mount=D:/pics: no such folder". An empty host path counts as missing without asking the host.
util::Result<void, std::string> validate_mounts(const std::vector<dos::Mount>& mounts) {
  std::set<char> seen;
  for (const dos::Mount& mount : mounts) {
    if (mount.letter < 'A' || mount.letter > 'Z')
      return util::fail(mount_text(mount) + ": the drive letter must be A to Z");
    if (!seen.insert(mount.letter).second)
      return util::fail(mount_text(mount) + ": drive " + std::string(1, mount.letter) +
                        ": is mounted twice");
    const host::Kind kind =
        mount.host_path.empty() ? host::Kind::missing : host::kind_of(mount.host_path);
    if (kind == host::Kind::missing) return util::fail(mount_text(mount) + ": no such folder");
    if (kind != host::Kind::directory) return util::fail(mount_text(mount) + ": not a folder");
  }
  return {};
}

DriveTable::DriveTable(const std::vector<dos::Mount>& mounts) {
  // C: is the host's current folder unless a mount names C: itself, so
  // that mounting another drive adds that drive and there is always a
  // current drive to start on.
  drives_[k_default_drive] = Drive{host::absolute("."), {}, false};
  for (const dos::Mount& mount : mounts) {
    // The letter becomes an array index below, so one outside A to Z must not get that far. Of two
    // mounts with the same letter the later one stays.
    if (mount.letter < 'A' || mount.letter > 'Z') continue;
    drives_[mount.letter - 'A'] = Drive{host::absolute(mount.host_path), {}, mount.read_only};
  }
  current_ = k_default_drive;
}

bool DriveTable::add(const dos::Mount& mount) {
  // The range test comes first because the letter then indexes the array.
  if (mount.letter < 'A' || mount.letter > 'Z' || drives_[mount.letter - 'A']) return false;
  drives_[mount.letter - 'A'] = Drive{host::absolute(mount.host_path), {}, mount.read_only};
  return true;
}

// Picks the drive with the deepest root that holds the path, then translates one host name at a
// time by looking it up in its folder's listing. With C: on /home/u and D: on /home/u/pics, the
// file /home/u/pics/a.mac is looked up on D:.
std::optional<std::string> DriveTable::dos_path_of(const std::string& host_path) {
  const std::string absolute = host::absolute(host_path);
  int best = -1;
  for (int d = 0; d < k_drive_count; ++d) {
    if (!drives_[d]) continue;
    const std::string& root = drives_[d]->root;
    // The character after the root must be a slash, or /home/u would also claim /home/user.
    const bool holds =
        absolute == root || root == "/" ||
        (absolute.size() > root.size() && absolute.compare(0, root.size(), root) == 0 &&
         absolute[root.size()] == '/');
    // The comparison is strict, so of two drives with the same root the lower letter wins.
    if (holds && (best < 0 || root.size() > drives_[best]->root.size())) best = d;
  }
  if (best < 0) return std::nullopt;
  std::string dir = drives_[best]->root;
  std::string path = std::string(1, static_cast<char>('A' + best)) + ":";
  // Index of the first character after the root and its slash. For the root folder itself this
  // lies past the end, the loop is skipped and the result is "D:\".
  std::size_t at = dir == "/" ? 1 : dir.size() + 1;
  while (at < absolute.size()) {
    const std::size_t end = std::min(absolute.find('/', at), absolute.size());
    const std::string part = absolute.substr(at, end - at);
    at = end + 1;
    auto listed = names_.entries(dir);
    if (!listed) return std::nullopt;
    const auto entry = std::find_if(listed->begin(), listed->end(),
                                    [&](const DirEntry& e) { return e.host_name == part; });
    if (entry == listed->end()) return std::nullopt;
    path += "\\" + entry->dos_name;
    dir = (dir == "/" ? "" : dir) + "/" + part;
  }
  if (path.size() == 2) path += "\\";
  return path;
}

bool DriveTable::exists(int drive) const {
  return drive >= 0 && drive < k_drive_count && drives_[drive].has_value();
}

// A drive that does not exist is ignored, which keeps current_ on a mounted drive.
void DriveTable::select(int drive) {
  if (exists(drive)) current_ = drive;
}

Result<std::string> DriveTable::current_directory(int drive) const {
  if (!exists(drive)) return util::fail(Error::invalid_drive);
  return join(drives_[drive]->cwd);
}

Result<int> DriveTable::drive_of(const DosPath& path) const {
  if (!path.drive) return current_;
  if (!exists(*path.drive)) return util::fail(Error::invalid_drive);
  return *path.drive;
}

// The drive must exist, since its entry is used without a test. Each DOS name is replaced by the
// host's own spelling on the way down.
Result<std::string> DriveTable::host_folder(int drive, const std::vector<std::string>& dir) {
  std::string folder = drives_[drive]->root;
  // With no parts the loop below looks at nothing, so the root folder is tested here.
  if (dir.empty() && host::kind_of(folder) != host::Kind::directory)
    return util::fail(Error::path_not_found);
  for (const std::string& part : dir) {
    auto entry = names_.find(folder, part);
    if (!entry || !entry->is_dir) return util::fail(Error::path_not_found);
    folder += "/" + entry->host_name;
  }
  return folder;
}

Result<Location> DriveTable::locate(std::string_view path) {
  auto parts = split_path(path);
  if (!parts) return util::fail(parts.error());
  auto drive = drive_of(*parts);
  if (!drive) return util::fail(drive.error());
  Location loc;
  loc.drive = *drive;
  // A relative path starts from the current directory of the drive it names, not of the current
  // drive: with D: in PICS, "D:OLD\A.MAC" gives the directory PICS\OLD and the leaf A.MAC.
  if (!parts->absolute) loc.dir = drives_[*drive]->cwd;
  if (auto walked = walk(loc.dir, parts->dirs); !walked) return util::fail(walked.error());
  auto host = host_folder(*drive, loc.dir);
  if (!host) return util::fail(host.error());
  loc.host_dir = std::move(*host);
  loc.leaf = std::move(parts->leaf);
  return loc;
}

// Success does not mean that the file exists: entry is empty when the folder has no such name, and
// callers that need the file must test it.
Result<FileSpot> DriveTable::locate_file(std::string_view path) {
  auto loc = locate(path);
  if (!loc) return util::fail(loc.error());
  if (loc->leaf.empty() || loc->leaf == "." || loc->leaf == "..")
    return util::fail(Error::file_not_found);
  auto name = parse_name(loc->leaf, Wildcards::refuse);
  if (!name) return util::fail(name.error());
  FileSpot spot;
  spot.host_dir = loc->host_dir;
  spot.dos_name = name->text();
  spot.entry = names_.find(spot.host_dir, spot.dos_name);
  spot.read_only = drives_[loc->drive]->read_only;
  return spot;
}

Result<void> DriveTable::change_directory(std::string_view path) {
  auto parts = split_path(path);
  if (!parts) return util::fail(parts.error());
  // An empty path or a bare "D:" names no directory and is refused.
  if (!parts->absolute && parts->dirs.empty() && parts->leaf.empty())
    return util::fail(Error::path_not_found);
  auto drive = drive_of(*parts);
  if (!drive) return util::fail(drive.error());
  std::vector<std::string> dir;
  if (!parts->absolute) dir = drives_[*drive]->cwd;
  // Here the leaf is a directory as well. It is empty after a final backslash, so "\PICS\" and
  // "\PICS" lead to the same place.
  std::vector<std::string> components = parts->dirs;
  if (!parts->leaf.empty()) components.push_back(parts->leaf);
  if (auto walked = walk(dir, components); !walked) return util::fail(walked.error());
  // Separators count too: seven names of 8 characters take 7 * 8 + 6 = 62 and fit, eight take 71
  // and do not.
  if (join(dir).size() > k_max_directory_chars) return util::fail(Error::path_not_found);
  if (auto host = host_folder(*drive, dir); !host) return util::fail(host.error());
  // Reached only when all checks have passed, so a failed call keeps the old directory. The
  // current drive stays as it is.
  drives_[*drive]->cwd = std::move(dir);
  return {};
}

}  // namespace dos
