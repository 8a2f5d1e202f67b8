// Host files for the batch modes, on the same host calls as the DOS drives.
#include "engine/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "engine/host/fatal_signals.h"
#include "engine/host/host_io.h"
#include "engine/host/parallel.h"

namespace host {
namespace {

std::string failure(const std::string& path) {
  return path + ": " + last_error_text();
}

// A temporary file in the folder of path holding bytes, ready to be put in
// place; nothing is left when it fails.
util::Result<TempFile, std::string> written_temp(const std::string& path,
                                                 std::span<const uint8_t> bytes) {
  auto temp = create_temp(folder_of(path));
  if (!temp) return util::fail(failure(path));
  if (!write_at(temp->fd, 0, bytes)) {
    const std::string message = failure(path);
    discard(*temp);
    return util::fail(message);
  }
  return *temp;
}

}  // namespace

util::Result<FileContents, std::string> read_file(const std::string& path, std::size_t max_bytes) {
  if (kind_of(path) == Kind::directory) return util::fail(path + ": is a folder");
  auto fd = open_for_reading(path);
  if (!fd && fd.error() == OpenError::not_a_file) return util::fail(path + ": not a regular file");
  if (!fd) return util::fail(failure(path));
  FileContents contents;
  auto size = size_of(*fd);
  if (!size) {
    const std::string message = failure(path);
    close_fd(*fd);
    return util::fail(message);
  }
  contents.length = *size;
  const auto wanted = static_cast<std::size_t>(std::min<uint64_t>(*size, max_bytes));
  // The file is read into memory of its own, not mapped: a mapped file that
  // another program cuts short while it is held would fault (SIGBUS) where
  // a copy keeps what was read. Not zeroed first: the read fills it, and the bytes past what it got
  // are never seen.
  std::shared_ptr<uint8_t[]> buffer(new uint8_t[wanted]);
  auto got = read_at(*fd, 0, std::span<uint8_t>(buffer.get(), wanted));
  if (!got) {
    const std::string message = failure(path);
    close_fd(*fd);
    return util::fail(message);
  }
  close_fd(*fd);
  // The file may have shrunk since its length was taken.
  const std::span<const uint8_t> view(buffer.get(), *got);
  contents.bytes = Bytes(std::move(buffer), view);
  return contents;
}

util::Result<std::shared_ptr<const FileReader>, std::string> FileReader::open(
    const std::string& path) {
  if (kind_of(path) == Kind::directory) return util::fail(path + ": is a folder");
  auto fd = open_for_reading(path);
  if (!fd && fd.error() == OpenError::not_a_file) return util::fail(path + ": not a regular file");
  if (!fd) return util::fail(failure(path));
  auto size = size_of(*fd);
  if (!size) {
    const std::string message = failure(path);
    close_fd(*fd);
    return util::fail(message);
  }
  return std::shared_ptr<const FileReader>(new FileReader(*fd, *size));
}

FileReader::~FileReader() {
  close_fd(fd_);
}

std::optional<std::size_t> FileReader::read_at(uint64_t pos, std::span<uint8_t> out) const {
  return host::read_at(fd_, pos, out);
}

util::Result<std::string, std::string> read_stream(const std::string& path, std::size_t max_bytes) {
  if (kind_of(path) == Kind::directory) return util::fail(path + ": is a folder");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return util::fail(failure(path));
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string message = failure(path);
      ::close(fd);
      return util::fail(message);
    }
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    if (text.size() > max_bytes) {
      ::close(fd);
      return util::fail(path + ": larger than " + std::to_string(max_bytes) + " bytes");
    }
  }
  ::close(fd);
  return text;
}

util::Result<FileContents, std::string> read_standard_input(std::size_t max_bytes) {
  FileContents contents;
  std::vector<uint8_t> kept;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return util::fail("standard input: " + last_error_text());
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    contents.length += n;
    const std::size_t room = max_bytes - std::min(max_bytes, kept.size());
    kept.insert(kept.end(), chunk, chunk + std::min(n, room));
  }
  contents.bytes = Bytes(std::move(kept));
  return contents;
}

util::Result<void, std::string> write_standard_output(std::span<const uint8_t> bytes) {
  fatal_signals::ignore_file_size_signal();
  std::fflush(stdout);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return util::fail("standard output: " + last_error_text());
    done += static_cast<std::size_t>(put);
  }
  return {};
}

struct Replacements::Staged {
  std::mutex mutex;
  std::vector<std::pair<TempFile, std::string>> files;  // and the path each replaces
};

Replacements::Replacements() : staged_(std::make_unique<Staged>()) {}

Replacements::~Replacements() {
  for (auto& [temp, target] : staged_->files) discard(temp);
}

void Replacements::stage(TempFile&& temp, const std::string& target) {
  const std::lock_guard lock(staged_->mutex);
  staged_->files.emplace_back(std::move(temp), target);
}

std::vector<Replacements::Failure> Replacements::commit() {
  std::vector<std::pair<TempFile, std::string>> files;
  {
    const std::lock_guard lock(staged_->mutex);
    files.swap(staged_->files);
  }
  // One flush of each file system that holds a new file, before any of
  // them is renamed: by then every one is complete on the disk. Where the
  // flush fails, the old files stay.
  std::map<std::string, std::optional<std::string>> flush_error_of_dir;
  std::map<uint64_t, std::optional<std::string>> flush_error_of_device;
  for (const auto& [temp, target] : files) {
    // Through one of the staged files (the folder would do as well); one
    // that has gone is passed over.
    struct stat st {};
    if (flush_error_of_dir.count(temp.dir) != 0 || ::stat(temp.path.c_str(), &st) != 0) continue;
    auto [error, first] = flush_error_of_device.try_emplace(static_cast<uint64_t>(st.st_dev));
    if (first && !sync_file_system(temp.path)) error->second = last_error_text();
    flush_error_of_dir[temp.dir] = error->second;
  }
  // The renames in parallel: each frees the file it replaces, which takes
  // as long as the rename itself and needs no lock of the folder.
  std::vector<std::optional<std::string>> errors(files.size());
  run_parallel(files.size(), [&](std::size_t i, std::size_t) {
    auto& [temp, target] = files[i];
    const auto flushed = flush_error_of_dir.find(temp.dir);
    if (flushed == flush_error_of_dir.end()) {
      errno = ENOENT;
      errors[i] = failure(target);
      discard(temp);
    } else if (flushed->second) {
      errors[i] = target + ": " + *flushed->second;
      discard(temp);
    } else if (!rename_temp(temp, target)) {
      errors[i] = failure(target);
      discard(temp);
    }
  });
  std::vector<Failure> failures;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (errors[i]) failures.push_back({files[i].second, *errors[i]});
  }
  return failures;
}

util::Result<void, std::string> write_file(const std::string& path, std::span<const uint8_t> bytes,
                                           Overwrite overwrite, Replacements* batch) {
  // A new file is looked for once: where the file system keeps no record
  // of missing names (tmpfs), each look takes the folder's lock.
  if (overwrite == Overwrite::refuse) {
    if (entry_exists(path)) return util::fail(path + ": exists");
  } else if (auto refused = refuse_to_replace(path)) {
    return util::fail(*refused);
  }
  auto temp = written_temp(path, bytes);
  if (!temp) return util::fail(temp.error());
  // A new file replaces nothing, so a crash can lose no data the user had:
  // it is not flushed to the disk first, which would cost most of a batch
  // run's time. A replaced file is, so that it is never lost half-written.
  // A name that is there already is not tried: each try takes the folder's
  // lock, which the workers of a batch share.
  if (overwrite == Overwrite::refuse || !entry_exists(path)) {
    switch (publish_if_new(*temp, path, Sync::scratch)) {
      case Publish::done:
        return {};
      case Publish::exists:
        if (overwrite == Overwrite::refuse) {
          discard(*temp);
          return util::fail(path + ": exists");
        }
        break;
      case Publish::failed:
        return util::fail(failure(path));
    }
  }
  if (batch) {
    start_writeback(*temp);
    if (!close_named(*temp)) {
      const std::string message = failure(path);
      discard(*temp);
      return util::fail(message);
    }
    batch->stage(std::move(*temp), path);
    return {};
  }
  if (!publish_replacing(*temp, path)) return util::fail(failure(path));
  return {};
}

std::optional<std::string> refuse_to_replace(const std::string& path) {
  switch (kind_of(path)) {
    case Kind::directory:
      return path + ": is a folder";
    case Kind::other:
      return path + ": not a regular file";
    case Kind::missing:
    case Kind::file:
      break;
  }
  return std::nullopt;
}

util::Result<void, std::string> write_scratch_file(const std::string& path,
                                                   std::span<const uint8_t> bytes) {
  auto temp = written_temp(path, bytes);
  if (!temp) return util::fail(temp.error());
  if (!publish_replacing(*temp, path, Sync::scratch)) return util::fail(failure(path));
  return {};
}

util::Result<void, FolderFailure> prepare_folder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (kind_of(path) != Kind::directory) {
    std::string reason = ec ? ec.message() : "not a directory";
    if (!reason.empty())
      reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return util::fail(FolderFailure{FolderError::cannot_create, reason});
  }
  auto probe = create_temp(path);
  if (!probe) return util::fail(FolderFailure{FolderError::cannot_write, last_error_text()});
  discard(*probe);
  return {};
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string output_in_folder(const std::string& dir, const std::string& input,
                             const std::string& extension) {
  std::string name = input == k_standard_stream ? "STDIN" : base_name(input);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  std::string folder = dir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name + extension;
}

bool exists(const std::string& path) {
  return entry_exists(path);
}

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<FileIdentity> identity_of_standard_input() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<std::string> environment(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

bool is_terminal_stderr() {
  return ::isatty(STDERR_FILENO) == 1;
}

bool is_interactive_terminal() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

namespace {

// The first failure to write standard output, reported by finish_output.
std::optional<std::string> output_failure;

void note_output_failure() {
  if (!output_failure) output_failure = "standard output: " + last_error_text();
}

}  // namespace

void print_output(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) note_output_failure();
}

util::Result<void, std::string> finish_output() {
  if (std::fflush(stdout) != 0) note_output_failure();
  if (!output_failure && std::ferror(stdout)) output_failure = "standard output: write error";
  if (output_failure) return util::fail(*output_failure);
  return {};
}

void flush_output() {
  std::fflush(stdout);
  std::fflush(stderr);
}

// A message names what the user gave (options, file names), which may hold
// line breaks or terminal escapes; they are shown as \xHH so that the
// message stays one plain line.
void print_error(const std::string& line) {
  std::string shown;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  std::fprintf(stderr, "%s\n", shown.c_str());
  std::fflush(stderr);
}

namespace {
std::atomic<bool> quiet_run{false};
}  // namespace

void set_quiet(bool quiet) {
  quiet_run = quiet;
}

void print_warning(const std::string& line) {
  if (!quiet_run) print_error(line);
}

void print_progress(const std::string& line) {
  if (quiet_run || !is_terminal_stderr()) return;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace host

namespace host {

void print_status(const std::string& line) {
  if (quiet_run || !is_terminal_stderr()) return;
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
}

void end_status() {
  if (quiet_run || !is_terminal_stderr()) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace host
