// Host files for the batch modes, on the same host calls as the DOS drives.
#include "engine/platform/host_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/dos/host_io.h"

namespace platform::host {
namespace {

namespace io = dos::host_io;

// The temporary file is made in this folder, beside its target, because a rename cannot cross file
// systems. "a/b" gives "a", "b" gives "." and "/b" gives "/", where cutting at the slash would
// leave an empty name.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string failure(const std::string& path) {
  return path + ": " + io::last_error_text();
}

}  // namespace

util::Result<FileContents, std::string> read_file(const std::string& path, std::size_t max_bytes) {
  if (io::kind_of(path) == io::Kind::directory) return util::fail(path + ": is a folder");
  auto fd = io::open_for_reading(path);
  if (!fd) return util::fail(failure(path));
  FileContents contents;
  auto size = io::size_of(*fd);
  if (!size) {
    // The message is made before the descriptor is closed, since closing is a host call too and
    // may change the last error.
    const std::string message = failure(path);
    io::close_fd(*fd);
    return util::fail(message);
  }
  // The length is that of the whole file even when the bytes are cut: a 5000-byte file read with a
  // limit of 1000 gives length 5000 and 1000 bytes, so a caller can tell that more follows.
  contents.length = *size;
  contents.bytes.resize(static_cast<std::size_t>(std::min<uint64_t>(*size, max_bytes)));
  auto got = io::read_at(*fd, 0, contents.bytes);
  if (!got) {
    const std::string message = failure(path);
    io::close_fd(*fd);
    return util::fail(message);
  }
  io::close_fd(*fd);
  // The file may have shrunk since its length was taken.
  contents.bytes.resize(*got);
  return contents;
}

util::Result<void, std::string> write_file(const std::string& path, std::span<const uint8_t> bytes,
                                           Overwrite overwrite) {
  // This early test only spares the work of writing. An entry that appears later is still caught
  // by publish_new, which decides at the moment the file gets its name.
  if (overwrite == Overwrite::refuse && io::entry_exists(path))
    return util::fail(path + ": exists");
  if (io::kind_of(path) == io::Kind::directory) return util::fail(path + ": is a folder");
  auto temp = io::create_temp(folder_of(path));
  if (!temp) return util::fail(failure(path));
  if (!io::write_at(temp->fd, 0, bytes)) {
    const std::string message = failure(path);
    io::discard(*temp);
    return util::fail(message);
  }
  if (overwrite == Overwrite::allow) {
    if (!io::publish_replacing(*temp, path)) return util::fail(failure(path));
    return {};
  }
  // No discard is needed on these paths: publish_new removes the temporary file whatever the
  // outcome.
  switch (io::publish_new(*temp, path)) {
    case io::Publish::done:
      return {};
    case io::Publish::exists:
      return util::fail(path + ": exists");
    case io::Publish::failed:
      break;
  }
  return util::fail(failure(path));
}

bool exists(const std::string& path) {
  return io::entry_exists(path);
}

bool is_terminal_stderr() {
  return ::isatty(STDERR_FILENO) == 1;
}

void print_error(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

void print_progress(const std::string& line) {
  // Progress is dropped when stderr is redirected, so a log file gets the lines of print_error
  // without it.
  if (!is_terminal_stderr()) return;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace platform::host
