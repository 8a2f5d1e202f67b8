#include "engine/host/host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace host {
namespace {

// Temporary files not yet published or discarded; removed at exit so that
// a program that ends in the middle of writing leaves nothing behind. The
// batch modes write from several threads.
std::mutex& pending_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::set<std::string>& pending_temps() {
  static auto* temps = new std::set<std::string>;
  return *temps;
}

// The same files for the signals that end a program: a fixed table that a
// handler can walk without allocating. A slot is filled before it is marked
// in use and unmarked before it is reused.
constexpr std::size_t k_signal_slots = 32;
constexpr std::array<int, 3> k_cleanup_signals = {SIGTERM, SIGINT, SIGHUP};

struct SignalSlot {
  std::atomic<bool> in_use{false};
  char path[PATH_MAX] = {};
};

SignalSlot g_signal_slots[k_signal_slots];
struct sigaction g_previous_actions[k_cleanup_signals.size()];

// Only async-signal-safe calls: unlink, sigaction, raise. The signal then
// takes the course it had before the handler was installed (another
// handler, or the default, which ends the program).
void on_cleanup_signal(int signal_number) {
  const int saved = errno;
  for (SignalSlot& slot : g_signal_slots) {
    if (slot.in_use.load()) ::unlink(slot.path);
  }
  for (std::size_t i = 0; i < k_cleanup_signals.size(); ++i) {
    if (k_cleanup_signals[i] == signal_number)
      ::sigaction(signal_number, &g_previous_actions[i], nullptr);
  }
  ::raise(signal_number);
  errno = saved;
}

void install_cleanup_handlers() {
  struct sigaction action {};
  action.sa_handler = on_cleanup_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < k_cleanup_signals.size(); ++i) {
    ::sigaction(k_cleanup_signals[i], nullptr, &g_previous_actions[i]);
    // A signal the program was started to ignore (nohup) stays ignored.
    if (g_previous_actions[i].sa_handler != SIG_IGN)
      ::sigaction(k_cleanup_signals[i], &action, nullptr);
  }
}

// A path too long for a slot, or more temporaries than slots, is still
// removed at exit, only not on a signal.
void enter_signal_slot(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (SignalSlot& slot : g_signal_slots) {
    if (slot.in_use.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.in_use.store(true);
    return;
  }
}

void leave_signal_slot(const std::string& path) {
  for (SignalSlot& slot : g_signal_slots) {
    if (slot.in_use.load() && path == slot.path) {
      slot.in_use.store(false);
      return;
    }
  }
}

void remove_pending_temps() {
  const std::lock_guard lock(pending_mutex());
  for (const std::string& path : pending_temps()) {
    leave_signal_slot(path);
    ::unlink(path.c_str());
  }
  pending_temps().clear();
}

void track(const std::string& path) {
  static const bool registered = [] {
    std::atexit(remove_pending_temps);
    install_cleanup_handlers();
    return true;
  }();
  (void)registered;
  const std::lock_guard lock(pending_mutex());
  pending_temps().insert(path);
  enter_signal_slot(path);
}

void untrack(const std::string& path) {
  const std::lock_guard lock(pending_mutex());
  leave_signal_slot(path);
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

util::Result<int, OpenError> open_for_reading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return util::fail(OpenError::failed);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return util::fail(OpenError::failed);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return util::fail(OpenError::not_a_file);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

Publish publish_new(TempFile& temp, const std::string& target, Sync sync) {
  if (!finish(temp, sync)) {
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
