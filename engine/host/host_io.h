// The host calls behind the DOS drives and the host-file service: folder
// reading, file kinds, free space, and files written through a temporary
// file that is put in place only when complete.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/util/result.h"

namespace host {

enum class Kind { missing, file, directory, other };

// The kind of what a path names, following symbolic links as the host does.
Kind kind_of(const std::string& path);

// True when a directory entry of that name exists, even a dangling link.
bool entry_exists(const std::string& path);

struct HostEntry {
  std::string name;
  bool is_dir = false;
};

// The files and folders of a host folder, sorted by name. Hidden entries
// (names beginning with ".") and entries that are neither files nor folders
// (devices, sockets, dangling links) are left out. Empty when the folder
// cannot be read.
std::optional<std::vector<HostEntry>> read_dir(const std::string& path);

// Bytes available to the program on the file system holding path (0 when
// unknown).
uint64_t free_bytes(const std::string& path);

// An absolute form of path (links resolved when possible).
std::string absolute(const std::string& path);

// The folder that holds path, as written: "." for a bare name, "/" at the
// root.
std::string folder_of(const std::string& path);

// Text of the last host error, for messages ("no such file or directory").
std::string last_error_text();

// Plain file access by descriptor. Reads and writes at an explicit
// position; the caller keeps the position.
//
// Opens a regular file for reading. Anything else (a pipe, a device, a
// folder) is refused without blocking: the open does not wait for a writer.
enum class OpenError { not_a_file, failed };
util::Result<int, OpenError> open_for_reading(const std::string& path);
std::optional<uint64_t> size_of(int fd);
std::optional<std::size_t> read_at(int fd, uint64_t pos, std::span<uint8_t> out);
bool write_at(int fd, uint64_t pos, std::span<const uint8_t> bytes);
void close_fd(int fd);
bool remove_file(const std::string& path);

// A file being written in its target folder that has no name a user sees
// until it is published: unnamed where the file system allows it
// (O_TMPFILE, so a program ended at any moment leaves nothing), else under
// a hidden temporary name (".part-" and random letters) that is removed at
// exit and on SIGTERM, SIGINT, SIGHUP and SIGPIPE until it is published or
// discarded. Either way the file is made with mode 0666 less the umask.
struct TempFile {
  int fd = -1;
  std::string path;  // empty while the file has no name
  std::string dir;
};

// Nothing when the file cannot be made (errno says why), or once an ending
// signal has come.
std::optional<TempFile> create_temp(const std::string& dir);

enum class Publish { done, exists, failed };

// Whether a finished file is flushed to the disk before it gets its name:
// outputs the user keeps are; scratch files (snapshots) need not be.
enum class Sync { durable, scratch };

// Gives the file (flushed first when durable) the name target only if no
// entry of that name exists at that moment; never replaces anything. The
// temporary file is gone afterwards whatever the outcome.
Publish publish_new(TempFile& temp, const std::string& target, Sync sync = Sync::durable);

// The same, except that when target exists the temporary file is kept as
// it is, to be put in place another way.
Publish publish_if_new(TempFile& temp, const std::string& target, Sync sync = Sync::durable);

// Closes the file (flushed first when durable) and renames it over target:
// an entry of that name, a symbolic link included, is replaced, never
// written through. The temporary file is gone afterwards.
bool publish_replacing(TempFile& temp, const std::string& target, Sync sync = Sync::durable);

// Starts writing the file's data to the disk without waiting for it, so
// that a flush of many files later (sync_file_system) has less to wait for.
void start_writeback(const TempFile& temp);

// For files put in place later, many at once: closes the file, giving it a
// hidden temporary name first when it has none. On failure the caller
// discards it.
bool close_named(TempFile& temp);

// Renames a file closed by close_named over target, as publish_replacing
// does. On failure it is as it was.
bool rename_temp(TempFile& temp, const std::string& target);

// Flushes to the disk everything written to the file system that holds
// path, in one call.
bool sync_file_system(const std::string& path);

// Closes and removes the temporary file. Keeps errno.
void discard(TempFile& temp);

}  // namespace host
