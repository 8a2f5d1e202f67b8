#include "engine/dos/files.h"

#include <algorithm>
#include <array>

namespace dos {
namespace {

// Handles 0 to 4 are DOS's standard devices; files get the lowest free
// handle from 5 on.
constexpr Handle k_first_handle = 5;
// DOS file lengths are 32-bit signed numbers.
constexpr uint64_t k_max_length = 0x7FFFFFFF;
// A line longer than this is handed out in pieces.
constexpr std::size_t k_max_line_bytes = 65536;
constexpr std::size_t k_line_chunk_bytes = 512;

}  // namespace

FileTable::~FileTable() {
  for (auto& [handle, file] : files_) {
    if (file.pending) {
      host::discard(file.pending->temp);
    } else {
      host::close_fd(file.fd);
    }
  }
}

FileTable::OpenFile* FileTable::find(Handle handle) {
  auto it = files_.find(handle);
  return it == files_.end() ? nullptr : &it->second;
}

Handle FileTable::add(OpenFile file) {
  Handle handle = k_first_handle;
  while (files_.count(handle)) ++handle;
  files_.emplace(handle, std::move(file));
  return handle;
}

Result<Handle> FileTable::open_read(DriveTable& drives, std::string_view path) {
  auto spot = drives.locate_file(path);
  if (!spot) return util::fail(spot.error());
  if (!spot->entry) return util::fail(Error::file_not_found);
  if (spot->entry->is_dir) return util::fail(Error::access_denied);
  auto fd = host::open_for_reading(spot->host_path());
  // A pipe or a device that took the place of a listed file is not a file.
  if (!fd && fd.error() == host::OpenError::not_a_file) return util::fail(Error::file_not_found);
  if (!fd) return util::fail(Error::access_denied);
  return add(OpenFile{*fd, 0, std::nullopt});
}

Result<Handle> FileTable::create_new(DriveTable& drives, std::string_view path) {
  auto spot = drives.locate_file(path);
  if (!spot) return util::fail(spot.error());
  if (spot->entry)
    return util::fail(spot->entry->is_dir ? Error::access_denied : Error::file_exists);
  if (spot->read_only) return util::fail(Error::access_denied);
  // An entry the listing leaves out (a dangling link) still holds the name.
  if (host::entry_exists(spot->host_path())) return util::fail(Error::file_exists);
  auto temp = host::create_temp(spot->host_dir);
  if (!temp) return util::fail(Error::access_denied);
  const int fd = temp->fd;
  return add(OpenFile{fd, 0, Pending{*temp, spot->host_dir, spot->dos_name, false}});
}

Result<uint32_t> FileTable::length(Handle handle) {
  OpenFile* file = find(handle);
  if (!file) return util::fail(Error::invalid_handle);
  auto size = host::size_of(file->fd);
  if (!size) return util::fail(Error::read_fault);
  return static_cast<uint32_t>(std::min(*size, k_max_length));
}

Result<std::size_t> FileTable::read(Handle handle, std::span<uint8_t> out) {
  OpenFile* file = find(handle);
  if (!file) return util::fail(Error::invalid_handle);
  auto got = host::read_at(file->fd, file->pos, out);
  if (!got) return util::fail(Error::read_fault);
  file->pos += *got;
  return *got;
}

// A line ends at a line feed, and a carriage return just before it is
// dropped, so that CR LF ends a line as DOS text files have it and a lone
// LF of a file edited on the host ends one too.
Result<std::string> FileTable::read_line(Handle handle) {
  OpenFile* file = find(handle);
  if (!file) return util::fail(Error::invalid_handle);
  std::string line;
  bool read_any = false;
  std::array<uint8_t, k_line_chunk_bytes> chunk{};
  while (line.size() < k_max_line_bytes) {
    auto got = host::read_at(file->fd, file->pos, chunk);
    if (!got) return util::fail(Error::read_fault);
    if (*got == 0) break;
    read_any = true;
    const auto end = chunk.begin() + static_cast<std::ptrdiff_t>(*got);
    const auto feed = std::find(chunk.begin(), end, uint8_t{'\n'});
    line.append(chunk.begin(), feed);
    if (feed != end) {
      file->pos += static_cast<uint64_t>(feed - chunk.begin()) + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    file->pos += *got;
  }
  if (!read_any) return util::fail(Error::end_of_file);
  return line;
}

Result<void> FileTable::write(Handle handle, std::span<const uint8_t> bytes) {
  OpenFile* file = find(handle);
  if (!file) return util::fail(Error::invalid_handle);
  if (!file->pending) return util::fail(Error::access_denied);
  if (!host::write_at(file->fd, file->pos, bytes)) {
    file->pending->failed = true;
    return util::fail(Error::write_fault);
  }
  file->pos += bytes.size();
  return {};
}

Result<void> FileTable::close(DriveTable& drives, Handle handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return util::fail(Error::invalid_handle);
  OpenFile file = std::move(it->second);
  files_.erase(it);
  if (!file.pending) {
    host::close_fd(file.fd);
    return {};
  }
  Pending& p = *file.pending;
  if (p.failed) {
    host::discard(p.temp);
    return util::fail(Error::write_fault);
  }
  // A host file whose DOS name is this one may have appeared meanwhile
  // under another spelling ("pic.mac" for "PIC.MAC").
  if (drives.find_entry(p.host_dir, p.dos_name)) {
    host::discard(p.temp);
    return util::fail(Error::file_exists);
  }
  switch (host::publish_new(p.temp, p.host_dir + "/" + p.dos_name)) {
    case host::Publish::done:
      return {};
    case host::Publish::exists:
      return util::fail(Error::file_exists);
    case host::Publish::failed:
      break;
  }
  return util::fail(Error::write_fault);
}

Result<void> FileTable::remove(DriveTable& drives, std::string_view path) {
  auto spot = drives.locate_file(path);
  if (!spot) return util::fail(spot.error());
  if (!spot->entry) return util::fail(Error::file_not_found);
  if (spot->entry->is_dir || spot->read_only) return util::fail(Error::access_denied);
  if (!host::remove_file(spot->host_path())) return util::fail(Error::access_denied);
  return {};
}

}  // namespace dos
