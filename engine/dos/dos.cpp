// The DOS services over the drive table, the open files and the listing.
#include "engine/dos/dos.h"

#include "engine/dos/drive.h"
#include "engine/dos/files.h"
#include "engine/dos/listing.h"
#include "engine/host/host_io.h"

namespace dos {

std::string_view to_string(Error error) {
  switch (error) {
    case Error::file_not_found:
      return "file not found";
    case Error::path_not_found:
      return "path not found";
    case Error::access_denied:
      return "access denied";
    case Error::file_exists:
      return "file exists";
    case Error::invalid_name:
      return "invalid name";
    case Error::invalid_drive:
      return "invalid drive";
    case Error::invalid_handle:
      return "invalid handle";
    case Error::no_match:
      return "no match";
    case Error::read_fault:
      return "read fault";
    case Error::write_fault:
      return "write fault";
    case Error::end_of_file:
      return "end of file";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler that
  // checks enum switches can report a new error left without text.
  return "error";
}

// The file table keeps no reference to the drives; calls that need both are handed the drives each
// time.
struct Dos::State {
  explicit State(const std::vector<dos::Mount>& mounts) : drives(mounts) {}
  DriveTable drives;
  FileTable files;
};

Dos::Dos(const std::vector<dos::Mount>& mounts) : state_(std::make_unique<State>(mounts)) {}
// Defined here because unique_ptr needs the complete State to delete it. Created files still open
// at this point are discarded and never get their names.
Dos::~Dos() = default;

bool Dos::add_drive(const dos::Mount& mount) {
  return state_->drives.add(mount);
}

int Dos::current_drive() const {
  return state_->drives.current_drive();
}

// Gives no result: a caller learns whether the change took place by comparing current_drive()
// afterwards.
void Dos::select_drive(int drive) {
  state_->drives.select(drive);
}

bool Dos::drive_exists(int drive) const {
  return state_->drives.exists(drive);
}

std::optional<std::string> Dos::dos_path_of(const std::string& host_path) {
  return state_->drives.dos_path_of(host_path);
}

// A path that cannot be located, a free name and a folder all give nothing. The result is the bare
// name, without its host folder.
std::optional<std::string> Dos::host_name_of(std::string_view path) {
  auto spot = state_->drives.locate_file(path);
  if (!spot || !spot->entry || spot->entry->is_dir) return std::nullopt;
  return spot->entry->host_name;
}

Result<std::string> Dos::current_directory(int drive) const {
  return state_->drives.current_directory(drive);
}

Result<void> Dos::change_directory(std::string_view path) {
  return state_->drives.change_directory(path);
}

Result<Handle> Dos::open_read(std::string_view path) {
  return state_->files.open_read(state_->drives, path);
}

Result<Handle> Dos::create_new(std::string_view path) {
  return state_->files.create_new(state_->drives, path);
}

// Lengths are capped at 2,147,483,647, so a file of 3,000,000,000 bytes reports that number.
Result<uint32_t> Dos::length(Handle handle) {
  return state_->files.length(handle);
}

// Shares its position with read_line, so the two can be mixed on one handle.
Result<std::size_t> Dos::read(Handle handle, std::span<uint8_t> out) {
  return state_->files.read(handle, out);
}

Result<std::string> Dos::read_line(Handle handle) {
  return state_->files.read_line(handle);
}

// A failed write marks the file, and a later close then discards it and reports write_fault too.
Result<void> Dos::write(Handle handle, std::span<const uint8_t> bytes) {
  return state_->files.write(handle, bytes);
}

// Needs the drives to look once more for a file of the same DOS name before a created file gets
// its own. The handle is gone afterwards even when this fails, so close must not be retried.
Result<void> Dos::close(Handle handle) {
  return state_->files.close(state_->drives, handle);
}

Result<void> Dos::remove(std::string_view path) {
  return state_->files.remove(state_->drives, path);
}

Result<void> Dos::list(std::string_view pattern, TextSink& out) {
  return write_listing(state_->drives, pattern, out);
}

// The root lookup asserts that the drive exists, so the current drive must be a mounted one.
uint64_t Dos::free_bytes() const {
  return host::free_bytes(state_->drives.root(state_->drives.current_drive()));
}

}  // namespace dos
