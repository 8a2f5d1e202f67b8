#include "engine/host/host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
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
#include <random>
#include <unordered_map>

#include "engine/host/fatal_signals.h"

namespace host {
namespace {

// Named temporary files (the ones not yet published or discarded) are
// removed at exit and on the signals that end a program, so that a program
// ended in the middle of writing leaves nothing behind. Unnamed temporary
// files (O_TMPFILE) need none of this: they have no name until they are
// complete.
//
// A name is entered in the table before the file is made, and the table is
// changed only inside a Gate: a thread in one has the ending signals
// blocked, and a handler waits until no thread is in one before it walks the
// table. So the handler never sees a half-changed table nor misses a file
// being made at that moment, and a thread that enters a gate once a signal
// has come makes no more files. The handler walks the table without
// allocating or locking: chunks of slots, each a path or null, that are
// added but never freed.
constexpr std::size_t k_chunk_slots = 1024;
constexpr std::size_t k_max_chunks = 1024;

struct SlotChunk {
  std::atomic<char*> paths[k_chunk_slots] = {};
};

std::atomic<SlotChunk*> g_chunks[k_max_chunks] = {};
std::atomic<int> g_in_gates{0};
std::atomic<bool> g_stopping{false};

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : fatal_signals::ending_signals()) sigaddset(&set, signal_number);
  return set;
}

class Gate {
 public:
  Gate() {
    const sigset_t set = cleanup_signal_set();
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_mask_);
    g_in_gates.fetch_add(1);
    open_ = !g_stopping.load();
  }
  ~Gate() {
    g_in_gates.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  // False once an ending signal has come: nothing may be made or changed.
  bool open() const { return open_; }

 private:
  sigset_t saved_mask_;
  bool open_ = false;
};

// Where the table's slots are; changed inside a gate, under the mutex.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::size_t> slot_of;
  std::vector<std::size_t> free_slots;
  std::size_t slots_used = 0;
};

Registry& registry() {
  static auto* table = new Registry;
  return *table;
}

std::atomic<char*>* slot_at(std::size_t slot) {
  const std::size_t chunk = slot / k_chunk_slots;
  if (chunk >= k_max_chunks) return nullptr;
  SlotChunk* slots = g_chunks[chunk].load();
  if (!slots) {
    slots = new SlotChunk;
    g_chunks[chunk].store(slots);
  }
  return &slots->paths[slot % k_chunk_slots];
}

// Inside an open gate. A table that is full (a million temporaries) still
// takes the path; it is then removed at exit, only not on a signal.
void enter(const std::string& path) {
  Registry& table = registry();
  const std::lock_guard lock(table.mutex);
  std::size_t slot = 0;
  if (!table.free_slots.empty()) {
    slot = table.free_slots.back();
    table.free_slots.pop_back();
  } else {
    slot = table.slots_used++;
  }
  if (std::atomic<char*>* place = slot_at(slot)) place->store(::strdup(path.c_str()));
  table.slot_of[path] = slot;
}

// Inside an open gate.
void leave(const std::string& path) {
  Registry& table = registry();
  const std::lock_guard lock(table.mutex);
  const auto it = table.slot_of.find(path);
  if (it == table.slot_of.end()) return;
  if (std::atomic<char*>* place = slot_at(it->second)) std::free(place->exchange(nullptr));
  table.free_slots.push_back(it->second);
  table.slot_of.erase(it);
}

void unlink_entered() {
  for (std::atomic<SlotChunk*>& chunk : g_chunks) {
    SlotChunk* slots = chunk.load();
    if (!slots) break;
    for (std::atomic<char*>& path : slots->paths) {
      if (const char* name = path.load()) ::unlink(name);
    }
  }
}

// The action run on an ending signal (fatal_signals.h): only
// async-signal-safe calls (unlink, nanosleep) and lock-free atomics. Files
// are not made again: the signal ends the program once the actions ran.
void on_cleanup_signal(int signal_number) {
  // SIGQUIT asks for a core file of the program as it stands: the files
  // stay with it.
  if (signal_number == SIGQUIT) return;
  const int saved = errno;
  g_stopping.store(true);
  // A thread in a gate is making or naming a file; it is out in moments.
  // Waited for at most two seconds, for a file system that hangs.
  const struct timespec pause = {0, 100'000};
  for (int i = 0; i < 20'000 && g_in_gates.load() != 0; ++i) ::nanosleep(&pause, nullptr);
  unlink_entered();
  errno = saved;
}

void remove_pending_temps() {
  const Gate gate;
  if (!gate.open()) return;
  Registry& table = registry();
  const std::lock_guard lock(table.mutex);
  for (const auto& [path, slot] : table.slot_of) {
    if (std::atomic<char*>* place = slot_at(slot)) std::free(place->exchange(nullptr));
    ::unlink(path.c_str());
  }
  table.slot_of.clear();
  table.free_slots.clear();
  table.slots_used = 0;
}

// Before the first temporary file: the cleanup at exit and on the ending
// signals, and a write past the file-size limit (ulimit -f) that fails
// with EFBIG instead of ending the program with SIGXFSZ.
void prepare_for_temps() {
  static const bool prepared = [] {
    std::atexit(remove_pending_temps);
    fatal_signals::add(on_cleanup_signal);
    fatal_signals::ignore_file_size_signal();
    return true;
  }();
  (void)prepared;
}

void untrack(const std::string& path) {
  const Gate gate;
  if (gate.open()) leave(path);
}

// A fresh hidden name in dir: ".part-" and 12 random letters and digits.
std::string temp_name(const std::string& dir) {
  static std::atomic<uint64_t> counter{std::random_device{}() ^
                                       (static_cast<uint64_t>(std::random_device{}()) << 32)};
  // splitmix64: every count gives another name.
  uint64_t x = counter.fetch_add(0x9E3779B97F4A7C15ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  static constexpr char k_letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = dir + "/.part-";
  for (int i = 0; i < 12; ++i) {
    name += k_letters[x % 36];
    x /= 36;
  }
  return name;
}

// Makes a new entry under a fresh temporary name in dir with make(path),
// which fails with EEXIST when the name is taken: the name is entered in
// the table before it exists. The name made, or nothing (errno says why).
template <typename Make>
std::optional<std::string> make_temp_name(const std::string& dir, const Make& make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = temp_name(dir);
    const Gate gate;
    if (!gate.open()) {
      errno = EINTR;
      return std::nullopt;
    }
    enter(path);
    if (make(path)) return path;
    const int error = errno;
    leave(path);
    errno = error;
    if (error != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
// Unnamed files are linked by their /proc/self/fd entry (linkat with
// AT_EMPTY_PATH needs a privilege). LUXO_NAMED_TEMPORARIES in the
// environment turns them off, so that tests can try the other way.
bool unnamed_temps_wanted() {
  static const bool have_fd_links = ::access("/proc/self/fd", X_OK) == 0;
  return have_fd_links && std::getenv("LUXO_NAMED_TEMPORARIES") == nullptr;
}

std::string fd_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Gives an unnamed file the name path; fails with EEXIST when the name is
// taken, even by a dangling link.
bool link_unnamed(int fd, const std::string& path) {
  return ::linkat(AT_FDCWD, fd_path(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Where the file system or the kernel has no unnamed files.
// EPERM: a folder that was removed while the program was in it takes no
// unnamed file; the named way then gives the reason a user knows ("no such
// file or directory").
bool unnamed_unsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == EPERM;
}
#else
bool unnamed_temps_wanted() {
  return false;
}
bool link_unnamed(int, const std::string&) {
  errno = ENOSYS;
  return false;
}
#endif

bool flush(const TempFile& temp, Sync sync) {
  return sync == Sync::scratch || ::fsync(temp.fd) == 0;
}

bool close_temp(TempFile& temp) {
  const bool ok = ::close(temp.fd) == 0;
  temp.fd = -1;
  return ok;
}

bool link_failure_means_unsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK ||
         error == EXDEV;
}

// Gives a finished temporary file the name target if no entry of that name
// exists: link(2) fails when the name exists, so nothing can be replaced,
// not even a file that appeared while this one was written. Done: the
// temporary is gone. Otherwise it is as it was, open, for the caller to
// discard or to put in place another way; errno says why.
Publish link_new(TempFile& temp, const std::string& target, Sync sync) {
  if (!flush(temp, sync)) return Publish::failed;
  bool moved = false;  // the temporary name went with the file
  bool linked = temp.path.empty() ? link_unnamed(temp.fd, target)
                                  : ::link(temp.path.c_str(), target.c_str()) == 0;
#ifdef RENAME_NOREPLACE
  // File systems without hard links: an exclusive rename does the same.
  if (!linked && !temp.path.empty() && link_failure_means_unsupported(errno)) {
    linked = moved =
        ::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
  }
#elif defined(__EMSCRIPTEN__)
  // The browser's in-memory files have no hard links and no exclusive
  // rename; nothing else writes to them while the program runs, so a look
  // before the rename is as good.
  if (!linked && link_failure_means_unsupported(errno)) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
      errno = EEXIST;
    } else {
      linked = moved = ::rename(temp.path.c_str(), target.c_str()) == 0;
    }
  }
#else
  (void)link_failure_means_unsupported;
#endif
  if (!linked) return errno == EEXIST ? Publish::exists : Publish::failed;
  if (!temp.path.empty()) {
    if (!moved) ::unlink(temp.path.c_str());
    untrack(temp.path);
    temp.path.clear();
  }
  if (!close_temp(temp)) {
    // Flushing failed at the close (a network file system): the name just
    // made holds an incomplete file.
    const int saved = errno;
    ::unlink(target.c_str());
    errno = saved;
    return Publish::failed;
  }
  return Publish::done;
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

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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
  prepare_for_temps();
  // Once an ending signal has come no file is begun, named or not.
  if (g_stopping.load()) {
    errno = EINTR;
    return std::nullopt;
  }
  // The kernel applies the umask to the mode 0666, as for any new file.
  if (unnamed_temps_wanted()) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) return TempFile{fd, {}, dir};
    if (!unnamed_unsupported(errno)) return std::nullopt;
#endif
  }
  int fd = -1;
  auto path = make_temp_name(dir, [&fd](const std::string& name) {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0;
  });
  if (!path) return std::nullopt;
  return TempFile{fd, *path, dir};
}

Publish publish_new(TempFile& temp, const std::string& target, Sync sync) {
  const Publish result = link_new(temp, target, sync);
  if (result != Publish::done) discard(temp);
  return result;
}

Publish publish_if_new(TempFile& temp, const std::string& target, Sync sync) {
  const Publish result = link_new(temp, target, sync);
  if (result == Publish::failed) discard(temp);
  return result;
}

void start_writeback(const TempFile& temp) {
#if defined(SYNC_FILE_RANGE_WRITE) && !defined(__EMSCRIPTEN__)
  ::sync_file_range(temp.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)temp;
#endif
}

bool close_named(TempFile& temp) {
  if (temp.path.empty()) {
    auto path = make_temp_name(
        temp.dir, [&temp](const std::string& name) { return link_unnamed(temp.fd, name); });
    if (!path) return false;
    temp.path = *path;
  }
  return temp.fd < 0 || close_temp(temp);
}

bool rename_temp(TempFile& temp, const std::string& target) {
  if (::rename(temp.path.c_str(), target.c_str()) != 0) return false;
  untrack(temp.path);
  temp.path.clear();
  return true;
}

bool publish_replacing(TempFile& temp, const std::string& target, Sync sync) {
  if (!flush(temp, sync) || !close_named(temp) || !rename_temp(temp, target)) {
    discard(temp);
    return false;
  }
  return true;
}

bool sync_file_system(const std::string& path) {
  // Any descriptor on the file system will do. A file made under a umask
  // that takes the owner's read permission away (0577) opens only for
  // writing, and one with no permission at all (0777) not even so: its
  // folder is tried then.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) errno = EACCES;
  }
  if (fd < 0) return false;
#ifdef __linux__
  const bool ok = ::syncfs(fd) == 0;
#else
  const bool ok = ::fsync(fd) == 0;
#endif
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

// Keeps errno, so that callers can still report why the write failed.
void discard(TempFile& temp) {
  const int saved = errno;
  if (temp.fd >= 0) ::close(temp.fd);
  temp.fd = -1;
  if (!temp.path.empty()) {
    ::unlink(temp.path.c_str());
    untrack(temp.path);
    temp.path.clear();
  }
  errno = saved;
}

}  // namespace host
