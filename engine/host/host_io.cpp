#include "engine/host/host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace host {
namespace {

// Temporary files not yet published or discarded; removed at exit so that
// a program that ends in the middle of writing leaves nothing behind.
std::set<std::string>& pending_temps() {
  static auto* temps = new std::set<std::string>;
  return *temps;
}

void remove_pending_temps() {
  for (const std::string& path : pending_temps()) ::unlink(path.c_str());
  pending_temps().clear();
}

void track(const std::string& path) {
  static const bool registered = [] {
    std::atexit(remove_pending_temps);
    return true;
  }();
  (void)registered;
  pending_temps().insert(path);
}

void untrack(const std::string& path) {
  pending_temps().erase(path);
}

mode_t file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Flushes and closes the descriptor of a finished temporary file.
bool finish(TempFile& temp, Sync sync = Sync::durable) {
  bool ok = sync == Sync::scratch || ::fsync(temp.fd) == 0;
  if (::close(temp.fd) != 0) ok = false;
  temp.fd = -1;
  return ok;
}

// Keeps errno, so that callers can still report why the write failed.
void remove_temp(TempFile& temp) {
  if (temp.path.empty()) return;
  const int saved = errno;
  ::unlink(temp.path.c_str());
  untrack(temp.path);
  temp.path.clear();
  errno = saved;
}

bool link_failure_means_unsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK ||
         error == EXDEV;
}

}  // namespace

Kind kind_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Kind::missing;
  if (S_ISDIR(st.st_mode)) return Kind::directory;
  if (S_ISREG(st.st_mode)) return Kind::file;
  return Kind::other;
}

bool entry_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::vector<HostEntry>> read_dir(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return std::nullopt;
  std::vector<HostEntry> entries;
  while (const dirent* ent = ::readdir(dir)) {
    const std::string name = ent->d_name;
    if (name.empty() || name[0] == '.') continue;
    Kind kind = Kind::other;
    if (ent->d_type == DT_DIR) {
      kind = Kind::directory;
    } else if (ent->d_type == DT_REG) {
      kind = Kind::file;
    } else if (ent->d_type == DT_LNK || ent->d_type == DT_UNKNOWN) {
      kind = kind_of(path + "/" + name);
    }
    if (kind == Kind::file || kind == Kind::directory)
      entries.push_back({name, kind == Kind::directory});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  return entries;
}

uint64_t free_bytes(const std::string& path) {
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0) return 0;
  return static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
}

std::string absolute(const std::string& path) {
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    std::string result = resolved;
    std::free(resolved);
    return result;
  }
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

std::string last_error_text() {
  std::string text = std::strerror(errno);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::optional<int> open_for_reading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return fd;
}

std::optional<uint64_t> size_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::optional<std::size_t> read_at(int fd, uint64_t pos, std::span<uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got =
        ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(pos + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool write_at(int fd, uint64_t pos, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(pos + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void close_fd(int fd) {
  if (fd >= 0) ::close(fd);
}

bool remove_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

std::optional<TempFile> create_temp(const std::string& dir) {
  std::string name = dir + "/.part-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  track(name);
  ::fchmod(fd, file_mode());
  return TempFile{fd, name};
}

Publish publish_new(TempFile& temp, const std::string& target) {
  if (!finish(temp)) {
    remove_temp(temp);
    return Publish::failed;
  }
  // link(2) fails when the name exists, so nothing can be replaced, not even
  // a file that appeared while this one was written.
  Publish result = Publish::done;
  if (::link(temp.path.c_str(), target.c_str()) != 0) {
    result = errno == EEXIST ? Publish::exists : Publish::failed;
#ifdef RENAME_NOREPLACE
    // File systems without hard links: an exclusive rename does the same.
    if (link_failure_means_unsupported(errno)) {
      if (::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
          0) {
        untrack(temp.path);
        temp.path.clear();
        return Publish::done;
      }
      result = errno == EEXIST ? Publish::exists : Publish::failed;
    }
#elif defined(__EMSCRIPTEN__)
    // The browser's in-memory files have no hard links and no exclusive
    // rename; nothing else writes to them while the program runs, so a look
    // before the rename is as good.
    if (link_failure_means_unsupported(errno)) {
      struct stat st {};
      if (::lstat(target.c_str(), &st) == 0) {
        result = Publish::exists;
      } else if (::rename(temp.path.c_str(), target.c_str()) == 0) {
        untrack(temp.path);
        temp.path.clear();
        return Publish::done;
      }
    }
#else
    (void)link_failure_means_unsupported;
#endif
  }
  remove_temp(temp);
  return result;
}

bool publish_replacing(TempFile& temp, const std::string& target, Sync sync) {
  if (!finish(temp, sync) || ::rename(temp.path.c_str(), target.c_str()) != 0) {
    remove_temp(temp);
    return false;
  }
  untrack(temp.path);
  temp.path.clear();
  return true;
}

void discard(TempFile& temp) {
  const int saved = errno;
  if (temp.fd >= 0) ::close(temp.fd);
  temp.fd = -1;
  remove_temp(temp);
  errno = saved;
}

}  // namespace host
